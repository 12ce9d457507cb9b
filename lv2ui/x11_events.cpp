/*
 * Translates the X events of the UI's window into window-model calls, converting coordinates into
 * skin pixels. handle_event dispatches by event type, but first catches the shared-memory
 * completion event, which lets the view present again. Presses, releases and motion record the
 * pointer before routing, so the shell's pointer and drag queries see the current event. While the
 * about panel is shown, it swallows presses and motion. Key presses go through a table to window
 * keys, and held keys are tracked so that repeats can be flagged.
 */
#include "lv2ui/x11_events.h"

#include <X11/keysym.h>

#include "ui/window_model.h"
#include "ui/window_shell.h"

namespace {
// Window pixels to skin pixels, rounding down also left of and above the window.
int skin_pixels(int window_pixels, int scale) {
  // The division rounds toward minus infinity. At scale 2, 5 gives 2, -1 gives -1 and -3 gives -2,
  // where plain division would give 0 and -1; a point just left of or above the window therefore
  // stays outside it.
  return window_pixels >= 0 ? window_pixels / scale : -((-window_pixels + scale - 1) / scale);
}

// Client x is kept in skin pixels for shell_pointer_x. The root coordinates stay in screen pixels,
// because shell_drag_window multiplies the drag anchor by the scale itself.
void note_pointer(UiInstance& ui, int x, int x_root, int y_root) {
  ui.pointer_x = skin_pixels(x, ui.view.scale);
  ui.pointer_root_x = x_root;
  ui.pointer_root_y = y_root;
}

// The keys the window answers, with their keypad twins.
struct KeyOf {
  KeySym symbol;
  WindowKey key;
};
const KeyOf window_keys[] = {
    {XK_Escape, WindowKey::escape},
    {XK_Tab, WindowKey::tab},
    {XK_ISO_Left_Tab, WindowKey::tab},
    {XK_Left, WindowKey::left},
    {XK_KP_Left, WindowKey::left},
    {XK_Right, WindowKey::right},
    {XK_KP_Right, WindowKey::right},
    {XK_Up, WindowKey::up},
    {XK_KP_Up, WindowKey::up},
    {XK_Down, WindowKey::down},
    {XK_KP_Down, WindowKey::down},
    {XK_Page_Up, WindowKey::page_up},
    {XK_KP_Page_Up, WindowKey::page_up},
    {XK_Page_Down, WindowKey::page_down},
    {XK_KP_Page_Down, WindowKey::page_down},
    {XK_Home, WindowKey::home},
    {XK_KP_Home, WindowKey::home},
    {XK_End, WindowKey::end},
    {XK_KP_End, WindowKey::end},
    {XK_space, WindowKey::space},
    {XK_KP_Space, WindowKey::space},
    {XK_Return, WindowKey::enter},
    {XK_KP_Enter, WindowKey::enter},
};

// Linear search over the table; the first entry with the symbol wins, and unknown symbols leave
// key untouched.
bool window_key(KeySym symbol, WindowKey& key) {
  for (const KeyOf& k : window_keys) {
    if (k.symbol == symbol) {
      key = k.key;
      return true;
    }
  }
  return false;
}

void button_press(UiInstance& ui, XButtonEvent& e) {
  const int scale = ui.view.scale, x = skin_pixels(e.x, scale), y = skin_pixels(e.y, scale);
  note_pointer(ui, e.x, e.x_root, e.y_root);
  // Buttons 4 and 5 are the wheel's up and down steps; they reach the model even while the about
  // panel shows.
  if (e.button == Button4 || e.button == Button5) {
    handle_wheel(ui.state, e.button == Button4 ? 120 : -120, x, y);
    return;
  }
  // Any button above the third, other than the wheel's, is ignored.
  if (e.button > Button3) return;
  // The about panel takes the next press of any of the three buttons, and only that.
  if (ui.about_shown) {
    ui.about_shown = false;
    ui.dirty = true;
    return;
  }
  // Only the first button reaches the model; middle and right presses do nothing except close the
  // about panel.
  if (e.button != Button1) return;
  // A click on the window gives it the keyboard, as on a desktop.
  XSetInputFocus(ui.view.display, ui.view.window, RevertToParent, e.time);
  note_pointer_press(ui.state, x, y);
  route_mouse_down(ui.state, x, y);
}

void button_release(UiInstance& ui, XButtonEvent& e) {
  // Only the first button's release is routed, matching presses. It is routed even while the about
  // panel shows, since only presses and motion check the panel.
  if (e.button != Button1) return;
  note_pointer(ui, e.x, e.x_root, e.y_root);
  route_mouse_up(ui.state, skin_pixels(e.x, ui.view.scale), skin_pixels(e.y, ui.view.scale));
}

void motion(UiInstance& ui, XMotionEvent& e) {
  note_pointer(ui, e.x, e.x_root, e.y_root);
  // While the about panel shows, it has the pointer.
  if (ui.about_shown) return;
  route_mouse_move(ui.state, skin_pixels(e.x, ui.view.scale), skin_pixels(e.y, ui.view.scale), 0);
}

void key_press(UiInstance& ui, XKeyEvent& e) {
  // Key codes are masked to 0..255 to index the bitset, and X key codes lie in 8..255, so none
  // fold together. A press while the key's bit is still set counts as repeated; the bit clears on
  // KeyRelease, and every bit clears on FocusOut.
  const bool repeated = ui.keys_down[e.keycode & 0xff];
  ui.keys_down[e.keycode & 0xff] = true;
  WindowKey key;
  // Looking up index 0 takes the unshifted keysym, so Shift+Tab usually arrives as Tab, with Shift
  // passed as its own flag.
  if (window_key(XLookupKeysym(&e, 0), key))
    handle_key_down(ui.state, key, repeated, (e.state & ShiftMask) != 0);
}
}  // namespace

void handle_event(UiInstance& ui, XEvent& event) {
  // The completion event's type is known only at run time (the extension's base plus an offset),
  // so it cannot be a case label. It stays -1 without shared memory, which matches no event.
  if (event.type == ui.view.shm_completion_type) {
    ui.view.shm_pending = false;
    return;
  }
  switch (event.type) {
    case Expose:
      ui.dirty = true;
      break;
    case ButtonPress:
      button_press(ui, event.xbutton);
      break;
    case ButtonRelease:
      button_release(ui, event.xbutton);
      break;
    case MotionNotify:
      motion(ui, event.xmotion);
      break;
    case KeyPress:
      key_press(ui, event.xkey);
      break;
    case KeyRelease:
      ui.keys_down[event.xkey.keycode & 0xff] = false;
      break;
    case FocusOut:
      // Releases that happen while another window has the focus never arrive here, so every held
      // key is forgotten.
      ui.keys_down.reset();
      break;
    case MapNotify:
      ui.mapped = true;
      ui.dirty = true;
      break;
    case UnmapNotify:
      ui.mapped = false;
      break;
    // Only a top-level window asked for WM_DELETE_WINDOW. The close goes through
    // shell_close_window, which marks the UI closed and unmaps the window.
    case ClientMessage:
      if (ui.view.top_level && static_cast<Atom>(event.xclient.data.l[0]) == ui.view.wm_delete_window)
        shell_close_window(ui.state);
      break;
    default:
      break;
  }
}
