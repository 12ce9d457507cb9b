// Enlarging a surface by a whole factor, every source pixel becoming a square
// of factor x factor pixels (nearest neighbour): the skin stays crisp at any
// scale, and at factor 1 the copy is exact.
#pragma once
#include "surfaces/lice_bitmap.h"

// Writes src enlarged by factor into dest from its top-left corner, clipped to
// dest; dest pixels beyond the enlarged picture are left as they are. One pass
// over the destination, pixels copied as they are (alpha included). Nothing
// happens for a missing surface or a factor below 1.
void scale_up(LICE_IBitmap* dest, LICE_IBitmap* src, int factor);
