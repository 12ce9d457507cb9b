// Decodes a "PNG" resource of the plug-in module into a new memory surface.
#pragma once
#include <windows.h>

#include "surfaces/lice_mem_bitmap.h"

// The plug-in's own instance, whose resources are searched; set by init.
extern HINSTANCE module_instance;

LICE_MemBitmap* load_png_resource(unsigned short id);
