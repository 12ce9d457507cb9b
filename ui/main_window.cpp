#include "ui/main_window.h"

#include <new>

#include "dsp/tone_parameters.h"
#include "surfaces/blit.h"
#include "settings/settings_file.h"
#include "ui/accessible_window.h"
#include "ui/button.h"
#include "ui/ebs_button.h"
#include "ui/keyboard_focus.h"
#include "ui/keyboard_input.h"
#include "ui/mouse_router.h"
#include "ui/skin_images.h"
#include "ui/window_settings.h"
#include "version.h"

HWND main_window = nullptr;
LICE_SysBitmap* back_buffer = nullptr;
ControlList* control_list = nullptr;
Slider* sliders[slider_count] = {};
const wchar_t main_window_title[] = L"Tesmar DSP v" TESMAR_VERSION;

namespace {
constexpr int list_grow_by = 1024;

void add_control(Component* control) {
  // A control the list cannot take (or a list that could not be made) would otherwise be lost.
  if (control && !(control_list && control_list->add(control))) delete control;
}

template <class ButtonClass>
void add_button(LICE_MemBitmap* normal, LICE_MemBitmap* pressed, const ControlBox& box) {
  auto* button = new (std::nothrow) ButtonClass(normal, pressed);
  if (button) button->set_position(box.left, box.top);
  add_control(button);
}

void create_window(HWND window) {
  main_window = window;
  dragging_window = false;
  capture_slider = nullptr;

  load_skin_images();
  back_buffer = new (std::nothrow) LICE_SysBitmap(main_window_width, main_window_height);
  SetWindowPos(window, nullptr, 0, 0, main_window_width, main_window_height,
               SWP_NOMOVE | SWP_NOOWNERZORDER);

  // Without a list there are no controls, but the stored settings still apply:
  // destruction writes the EBS flag back, and must not write a value never read.
  control_list = new (std::nothrow) ControlList(list_grow_by);
  hover_control = nullptr;

  for (int i = 0; i < slider_count; ++i) {
    sliders[i] = control_list ? new (std::nothrow) Slider(i + 1) : nullptr;
    if (sliders[i]) sliders[i]->set_position(slider_left, slider_top[i]);
  }
  for (Slider*& slider : sliders) {
    if (slider && !control_list->add(slider)) {
      delete slider;
      slider = nullptr;
    }
  }

  int percent[slider_count];
  apply_stored_settings(percent);
  for (int i = 0; i < slider_count; ++i) {
    if (sliders[i]) sliders[i]->load_percent(percent[i]);
  }

  add_button<CloseButton>(image_close, image_close_pressed, close_box);
  add_button<AboutButton>(image_about, image_about_pressed, about_box);
  auto* toggle = new (std::nothrow) EBSButton();
  if (toggle) toggle->set_position(toggle_box.left, toggle_box.top);
  add_control(toggle);
  add_button<DonateButton>(image_donate, image_donate_pressed, donate_box);

  invalidate_main_window();
  SetWindowTextW(window, main_window_title);
  open_to_readers(window);
}

void paint_window(HWND window) {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window, &paint);
  draw_image(back_buffer, image_background, 0, 0, main_window_width, main_window_height, 1.0f);
  if (control_list) {
    for (int i = 0; i < control_list->count(); ++i) {
      if (Component* control = control_list->get(i)) control->draw(back_buffer);
    }
  }
  draw_focus_mark(back_buffer);
  // A back buffer without pixels has nothing to show: copying its DC would
  // paint the DC's placeholder bitmap over the window.
  if (back_buffer && back_buffer->pixels() && back_buffer->device_context()) {
    BitBlt(screen, 0, 0, main_window_width, main_window_height, back_buffer->device_context(), 0,
           0, SRCCOPY);
  }
  EndPaint(window, &paint);
}

void show_on_request(WPARAM how) {
  if (how == show_and_store_gui) {
    ShowWindow(main_window, SW_SHOW);
    store_window_shown(true);
  } else if (read_setting("gui", 1) != 0) {
    ShowWindow(main_window, SW_SHOW);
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
  forget_keyboard_input();
  save_settings_at_destruction();
  release_skin_images();
  delete back_buffer;
  back_buffer = nullptr;
  // The list deletes the controls; nothing may reach them afterwards.
  delete control_list;
  control_list = nullptr;
  hover_control = nullptr;
  capture_slider = nullptr;
  for (Slider*& slider : sliders) slider = nullptr;
}
}  // namespace

INT_PTR CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Pointer coordinates are unsigned 16-bit: left of or above the window
  // during a capture reads as 32768 or more.
  const int x = LOWORD(lparam);
  const int y = HIWORD(lparam);
  switch (message) {
    case WM_INITDIALOG: create_window(window); return FALSE;
    case WM_PAINT: paint_window(window); return TRUE;
    case WM_ERASEBKGND: return TRUE;
    case WM_CLOSE: close_window(); return TRUE;
    case WM_TIMER:
      if (wparam != settings_save_timer) return FALSE;
      save_changed_settings();
      return TRUE;
    case show_window_request: show_on_request(wparam); return TRUE;
    case WM_DESTROY: destroy_window(); return TRUE;
    case WM_MOUSEMOVE: route_mouse_move(x, y, static_cast<unsigned>(wparam)); return TRUE;
    case WM_LBUTTONDOWN:
      note_pointer_press(x, y);
      route_mouse_down(x, y);
      return TRUE;
    case WM_LBUTTONUP: route_mouse_up(x, y); return TRUE;
    case WM_KEYDOWN: return handle_key_down(wparam, lparam) ? TRUE : FALSE;
    case WM_SETFOCUS: announce_focus(); return FALSE;
    case default_action_request: do_default_action(wparam); return TRUE;
    case WM_MOUSEWHEEL: {
      // The wheel's point is on the screen, and signed.
      const POINT at = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      return handle_wheel(GET_WHEEL_DELTA_WPARAM(wparam), at) ? TRUE : FALSE;
    }
    case WM_GETDLGCODE:
      // A host loop that runs the dialog manager's keys must leave ours to us.
      SetWindowLongPtrW(window, DWLP_MSGRESULT, DLGC_WANTALLKEYS);
      return TRUE;
    case WM_GETOBJECT: return answer_accessibility_request_in_dialog(window, wparam, lparam);
    default: return FALSE;
  }
}
