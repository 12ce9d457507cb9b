// Integer enlargement for displays of more than 96 pixels an inch: every
// source pixel becomes a square of scale x scale (nearest neighbour, no
// filtering), so the enlarged picture is exactly the small one, only bigger.
#pragma once
#include "surfaces/lice_bitmap.h"

// Fills dest's top-left (src width x scale) x (src height x scale) pixels,
// clipped to dest; nothing when either surface is absent or scale < 1.
void scale_up(LICE_IBitmap* dest, LICE_IBitmap* src, int scale);
