// The eleven skin images the main window decodes at creation and keeps until
// it is destroyed; controls draw from these slots and never own them.
#pragma once
#include "surfaces/lice_mem_bitmap.h"

extern LICE_MemBitmap* image_background;
extern LICE_MemBitmap* image_knob;
extern LICE_MemBitmap* image_close;
extern LICE_MemBitmap* image_close_pressed;
extern LICE_MemBitmap* image_about;
extern LICE_MemBitmap* image_about_pressed;
extern LICE_MemBitmap* image_ebs_on;
extern LICE_MemBitmap* image_ebs_pressed;
extern LICE_MemBitmap* image_ebs_off;
extern LICE_MemBitmap* image_donate;
extern LICE_MemBitmap* image_donate_pressed;

// Decodes 111..119, 123, 124 in that order; a missing image leaves its slot empty.
void load_skin_images();
// Deletes each present image (124 first, 111 last) and empties the slots.
void release_skin_images();
