// A window's picture at its display scale: the surface it composes at the
// skin's size is shown as is at scale 1, and enlarged into a second surface
// above 1. Shared by the main window and the about panel.
#pragma once
#include <windows.h>

#include "surfaces/lice_sys_bitmap.h"

struct ScaledView {
  int scale = 1;
  LICE_SysBitmap* enlarged = nullptr;  // none at scale 1
};

// Sizes the view and the window to width x height skin pixels at scale,
// without moving the window.
void use_scale(ScaledView& view, HWND window, int width, int height, int scale);
// Copies the composed surface to the paint's device context at the view's
// scale; nothing where there are no pixels to show.
void show_scaled(ScaledView& view, HDC screen, LICE_SysBitmap* composed);
void release_view(ScaledView& view);
