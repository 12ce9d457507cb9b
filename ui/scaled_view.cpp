#include "ui/scaled_view.h"

#include <new>

#include "surfaces/scale_up.h"

void use_scale(ScaledView& view, HWND window, int width, int height, int scale) {
  view.scale = scale;
  delete view.enlarged;
  view.enlarged = scale > 1 ? new (std::nothrow) LICE_SysBitmap(width * scale, height * scale) : nullptr;
  SetWindowPos(window, HWND_TOP, 0, 0, width * scale, height * scale, SWP_NOMOVE | SWP_NOOWNERZORDER);
}

void show_scaled(ScaledView& view, HDC screen, LICE_SysBitmap* composed) {
  if (!composed || !composed->pixels()) return;
  LICE_SysBitmap* shown = composed;
  if (view.scale > 1) {
    scale_up(view.enlarged, composed, view.scale);
    shown = view.enlarged;
  }
  // A surface without pixels has nothing to show: copying its DC would
  // paint the DC's placeholder bitmap over the window.
  if (shown && shown->pixels() && shown->device_context()) {
    BitBlt(screen, 0, 0, composed->width() * view.scale, composed->height() * view.scale, shown->device_context(),
           0, 0, SRCCOPY);
  }
}

void release_view(ScaledView& view) {
  delete view.enlarged;
  view.enlarged = nullptr;
}
