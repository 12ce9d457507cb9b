// Decodes a "PNG" resource of the plug-in module into a new memory surface.
#pragma once
#include "surfaces/lice_mem_bitmap.h"

LICE_MemBitmap* load_png_resource(unsigned short id);
