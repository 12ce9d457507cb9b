// The window's integer display scale: every skin pixel shown as a square of
// scale x scale screen pixels, so the picture stays crisp (150 % rounds up).
#pragma once

// A display's pixels an inch over 96, to the nearest whole (half up), at least 1.
inline int scale_for_dpi(int dpi) {
  const int scale = (dpi + 48) / 96;
  return scale < 1 ? 1 : scale;
}

// A window pixel's skin pixel: the floor of window_pixel / scale, also left of
// or above the window.
inline int to_skin_pixel(int window_pixel, int scale) {
  return window_pixel >= 0 ? window_pixel / scale : -((-window_pixel + scale - 1) / scale);
}
