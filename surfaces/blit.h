// Compositing of one surface onto another, with clipping, opacity and mode.
#pragma once
#include "surfaces/lice_bitmap.h"

struct BlitRect {
  int left;
  int top;
  int right;   // exclusive
  int bottom;  // exclusive
};

// Mode 0x10000: copy weighted by the source pixel's alpha (what the skin uses).
constexpr int blit_copy_by_alpha = 0x10000;

void blit(LICE_IBitmap* dest, LICE_IBitmap* src, int dest_x, int dest_y, const BlitRect* src_rect,
          float opacity, int mode);
void draw_image(LICE_IBitmap* dest, LICE_IBitmap* src, int dest_x, int dest_y, int width,
                int height, float opacity);
