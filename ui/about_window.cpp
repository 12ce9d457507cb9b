#include "ui/about_window.h"

#include <new>

#include "resources/resource_ids.h"
#include "surfaces/blit.h"
#include "surfaces/png_resource.h"
#include "ui/accessible_window.h"
#include "ui/display_scale.h"
#include "ui/main_window.h"
#include "ui/window_scale.h"
#include "version.h"

HWND about_window = nullptr;
// The image's lines, top to bottom, as the skin drawing draws them.
const wchar_t about_window_title[] = L"About Tesmar DSP";
const wchar_t about_text[] = L"" TESMAR_MODULE_NAME
                             ". by the Tesmar developers. Tesmar. "
                             L"www.tesmar-dsp.example";
LICE_SysBitmap* about_surface = nullptr;
LICE_MemBitmap* about_image = nullptr;

namespace {
// As the main window: each pixel of the panel a square of view.scale pixels.
ScaledView view;

void create_window(HWND window) {
  about_window = window;
  about_surface = new (std::nothrow) LICE_SysBitmap(about_window_width, about_window_height);
  use_scale(view, window, about_window_width, about_window_height, scale_of_window(window));
  about_image = load_png_resource(IDP_ABOUT_PANEL);
  // No caption shows it: the name is for readers and the task switcher.
  SetWindowTextW(window, about_window_title);
  open_to_readers(window);
}

void paint_window(HWND window) {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window, &paint);
  draw_image(about_surface, about_image, 0, 0, about_window_width, about_window_height, 1.0f);
  // Without a surface, or one without pixels, there is nothing to copy; the paint only validates.
  show_scaled(view, screen, about_surface);
  EndPaint(window, &paint);
}

void hide_window() {
  ReleaseCapture();
  ShowWindow(about_window, SW_HIDE);
}

// A key hides the panel as a press does; the keyboard goes back to the main window.
void hide_from_keyboard() {
  hide_window();
  if (IsWindowVisible(main_window)) SetActiveWindow(main_window);
}

void destroy_window() {
  close_to_readers(about_window);
  ShowWindow(about_window, SW_HIDE);
  delete about_image;
  about_image = nullptr;
  delete about_surface;
  about_surface = nullptr;
  release_view(view);
}
}  // namespace

INT_PTR CALLBACK about_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      create_window(window);
      return FALSE;
    case WM_PAINT:
      paint_window(window);
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      hide_window();
      return TRUE;
    case WM_KEYDOWN:
      // A key still held from the press that opened the panel does not close it.
      if (!(lparam & (1 << 30))) hide_from_keyboard();
      return TRUE;
    case WM_GETOBJECT:
      return answer_accessibility_request_in_dialog(window, wparam, lparam);
    case WM_DESTROY:
      destroy_window();
      return TRUE;
    case WM_DPICHANGED:
      use_scale(view, window, about_window_width, about_window_height, scale_for_dpi(LOWORD(wparam)));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    default:
      return FALSE;
  }
}
