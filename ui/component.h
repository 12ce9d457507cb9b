// Base of every control drawn on the main window: a rectangle in client
// pixels plus the mouse notifications the router hands it.
#pragma once

class LICE_IBitmap;
struct WindowState;

// What a screen reader is told about a control.
enum class ControlRole { none, slider, push_button, check_button };
struct ControlFacts {
  ControlRole role = ControlRole::none;
  const wchar_t* name = L"";
  int value = -1;  // the percentage a slider shows; -1 for none
  bool checked = false;
  const wchar_t* default_action = nullptr;  // none when there is nothing to do
};

class Component {
 public:
  // The window the control belongs to; a control of none repaints nothing.
  explicit Component(WindowState* owner = nullptr) : window(owner) {}
  virtual void set_position(int x, int y);
  // The left and top edges are outside, the right and bottom edges inside.
  virtual bool hit_test(int px, int py);
  virtual void mouse_down(int x, int y);
  virtual void mouse_up(int x, int y);
  virtual void mouse_move(int x, int y, unsigned keys);
  virtual void mouse_enter(unsigned keys);
  virtual void mouse_leave(unsigned keys);
  virtual void draw(LICE_IBitmap* target);
  virtual ~Component() = default;
  // The keyboard's and the screen readers' ways in, which take the same paths
  // as the pointer: press a button or turn the switch (Space, Enter, the default
  // action); move a slider's value by a number of percent, kept within 0..100.
  virtual void activate();
  virtual void step_value(int percent_delta);
  virtual ControlFacts facts();

  WindowState* window;
  int x = 0;
  int y = 0;
  int width = 100;
  int height = 100;

 protected:
  // Marks the whole window for repainting; every visible change goes through here.
  void invalidate();
};
