#include "ui/about_window.h"

#include <new>

#include "resources/resource_ids.h"
#include "surfaces/blit.h"
#include "surfaces/png_resource.h"
#include "surfaces/scale_up.h"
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
// As the main window: each pixel of the panel a square of about_scale pixels.
int about_scale = 1;
LICE_SysBitmap* scaled_surface = nullptr;

void use_scale(HWND window, int scale) {
  about_scale = scale;
  delete scaled_surface;
  scaled_surface =
      scale > 1 ? new (std::nothrow) LICE_SysBitmap(about_window_width * scale, about_window_height * scale) : nullptr;
  SetWindowPos(window, HWND_TOP, 0, 0, about_window_width * scale, about_window_height * scale,
               SWP_NOMOVE | SWP_NOOWNERZORDER);
}

void create_window(HWND window) {
  about_window = window;
  about_surface = new (std::nothrow) LICE_SysBitmap(about_window_width, about_window_height);
  use_scale(window, scale_of_window(window));
  about_image = load_png_resource(IDP_ABOUT_PANEL);
  // No caption shows it: the name is for readers and the task switcher.
  SetWindowTextW(window, about_window_title);
  open_to_readers(window);
}

void paint_window(HWND window) {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window, &paint);
  draw_image(about_surface, about_image, 0, 0, about_window_width, about_window_height, 1.0f);
  const int scale = about_scale;
  LICE_SysBitmap* shown = about_surface;
  if (scale > 1 && about_surface && about_surface->pixels()) {
    scale_up(scaled_surface, about_surface, scale);
    shown = scaled_surface;
  }
  // Without a surface, or one without pixels, there is nothing to copy; the paint only validates.
  if (shown && shown->pixels() && shown->device_context()) {
    BitBlt(screen, 0, 0, about_window_width * scale, about_window_height * scale, shown->device_context(), 0, 0,
           SRCCOPY);
  }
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
  delete scaled_surface;
  scaled_surface = nullptr;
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
      use_scale(window, scale_for_dpi(LOWORD(wparam)));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    default:
      return FALSE;
  }
}
