// PNG decoding from a memory buffer into a new memory surface.
#pragma once
#include "surfaces/lice_mem_bitmap.h"

// Returns a new surface (owned by the caller) or null when the bytes are not a
// decodable PNG; nothing stays allocated after a failure.
LICE_MemBitmap* decode_png(const unsigned char* data, int size);
