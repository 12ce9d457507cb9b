#include "ui/main_window.h"

#include <new>

#include "ui/accessible_window.h"
#include "ui/display_scale.h"
#include "ui/keyboard_focus.h"
#include "ui/skin_images.h"
#include "ui/window_model.h"
#include "ui/window_scale.h"
#include "ui/window_settings.h"
#include "version.h"

HWND main_window = nullptr;
WindowState main_window_state;
LICE_SysBitmap* back_buffer = nullptr;
ScaledView main_window_view;
POINT main_window_press = {};
const wchar_t main_window_title[] = L"" TESMAR_MODULE_NAME;

namespace {
void create_window(HWND window) {
  main_window = window;
  WindowState& state = main_window_state;
  state.dragging_window = false;
  state.capture_slider = nullptr;

  load_skin_images(state.images);
  back_buffer = new (std::nothrow) LICE_SysBitmap(main_window_width, main_window_height);
  state.back_buffer = back_buffer;
  use_scale(main_window_view, window, main_window_width, main_window_height, scale_of_window(window));

  // Without a list there are no controls, but the stored settings still apply:
  // destruction writes the EBS flag back, and must not write a value never read.
  create_controls(state);
  int percent[slider_count];
  apply_stored_settings(percent);
  load_slider_percents(state, percent);

  InvalidateRect(window, nullptr, TRUE);
  SetWindowTextW(window, main_window_title);
  open_to_readers(window);
}

void paint_window(HWND window) {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window, &paint);
  compose_window(main_window_state);
  show_scaled(main_window_view, screen, back_buffer);
  EndPaint(window, &paint);
}

void show_on_request(WPARAM how) {
  if (how == show_if_stored) {
    show_as_stored();
  } else {
    ShowWindow(main_window, SW_SHOW);
    if (how == show_and_store_gui) store_window_shown(true);
  }
}

void close_window() {
  ShowWindow(main_window, SW_HIDE);
  store_window_shown(false);
}

void destroy_window() {
  // Readers first: from here on no request may make the object again.
  release_accessibility();
  ShowWindow(main_window, SW_HIDE);
  WindowState& state = main_window_state;
  save_settings_at_destruction();
  release_skin_images(state.images);
  delete back_buffer;
  back_buffer = nullptr;
  release_view(main_window_view);
  state.back_buffer = nullptr;
  release_controls(state);
}

// The keys the window answers, as the model names them.
bool window_key(WPARAM key, WindowKey& out) {
  static const struct {
    WPARAM key;
    WindowKey window_key;
  } keys[] = {{VK_ESCAPE, WindowKey::escape}, {VK_TAB, WindowKey::tab},        {VK_LEFT, WindowKey::left},
              {VK_RIGHT, WindowKey::right},   {VK_UP, WindowKey::up},          {VK_DOWN, WindowKey::down},
              {VK_PRIOR, WindowKey::page_up}, {VK_NEXT, WindowKey::page_down}, {VK_HOME, WindowKey::home},
              {VK_END, WindowKey::end},       {VK_SPACE, WindowKey::space},    {VK_RETURN, WindowKey::enter}};
  for (const auto& k : keys) {
    if (k.key == key) {
      out = k.window_key;
      return true;
    }
  }
  return false;
}

bool key_down(WPARAM key, LPARAM flags) {
  WindowKey pressed;
  if (!window_key(key, pressed)) return false;
  // Bit 30: the key was already down, a repeat.
  return handle_key_down(main_window_state, pressed, (flags & (1 << 30)) != 0, GetKeyState(VK_SHIFT) < 0);
}

bool wheel_turned(int delta, POINT screen_point) {
  if (!main_window) return false;
  ScreenToClient(main_window, &screen_point);
  const int scale = main_window_view.scale;
  return handle_wheel(main_window_state, delta, to_skin_pixel(screen_point.x, scale),
                      to_skin_pixel(screen_point.y, scale));
}

// Moved to a display of another density: the same window, rescaled where the
// system suggests.
void dpi_changed(HWND window, WPARAM dpi, const RECT* suggested) {
  use_scale(main_window_view, window, main_window_width, main_window_height, scale_for_dpi(LOWORD(dpi)));
  if (suggested) SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, TRUE);
}
}  // namespace

INT_PTR CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Pointer coordinates are unsigned 16-bit: left of or above the window
  // during a capture reads as 32768 or more. The model works in skin pixels.
  const int x = LOWORD(lparam) / main_window_view.scale;
  const int y = HIWORD(lparam) / main_window_view.scale;
  WindowState& state = main_window_state;
  switch (message) {
    case WM_INITDIALOG:
      create_window(window);
      return FALSE;
    case WM_PAINT:
      paint_window(window);
      return TRUE;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_CLOSE:
      close_window();
      return TRUE;
    case WM_TIMER:
      if (wparam != settings_save_timer) return FALSE;
      save_changed_settings();
      return TRUE;
    case show_window_request:
      show_on_request(wparam);
      return TRUE;
    case WM_DESTROY:
      destroy_window();
      return TRUE;
    case WM_MOUSEMOVE:
      route_mouse_move(state, x, y, static_cast<unsigned>(wparam));
      return TRUE;
    case WM_LBUTTONDOWN:
      main_window_press = {LOWORD(lparam), HIWORD(lparam)};
      note_pointer_press(state, x, y);
      route_mouse_down(state, x, y);
      return TRUE;
    case WM_LBUTTONUP:
      route_mouse_up(state, x, y);
      return TRUE;
    case WM_KEYDOWN:
      return key_down(wparam, lparam) ? TRUE : FALSE;
    case WM_SETFOCUS:
      announce_focus(state);
      return FALSE;
    case default_action_request:
      do_default_action(wparam);
      return TRUE;
    case WM_MOUSEWHEEL: {
      // The wheel's point is on the screen, and signed.
      const POINT at = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      return wheel_turned(GET_WHEEL_DELTA_WPARAM(wparam), at) ? TRUE : FALSE;
    }
    case WM_GETDLGCODE:
      // A host loop that runs the dialog manager's keys must leave ours to us.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, DLGC_WANTALLKEYS);
      return TRUE;
    case WM_GETOBJECT:
      return answer_accessibility_request_in_dialog(window, wparam, lparam);
    case WM_DPICHANGED:
      dpi_changed(window, wparam, reinterpret_cast<const RECT*>(lparam));
      return TRUE;
    default:
      return FALSE;
  }
}
