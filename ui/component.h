// Base of every control drawn on the main window: a rectangle in client
// pixels plus the mouse notifications the router hands it.
#pragma once

class LICE_IBitmap;

class Component {
 public:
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

  int x = 0;
  int y = 0;
  int width = 100;
  int height = 100;
};

// Marks the whole client area of the main window for repainting; every
// visible change of a control goes through here.
void invalidate_main_window();
