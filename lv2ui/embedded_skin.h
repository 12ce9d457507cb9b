// The skin images carried inside the Linux window's library, decoded from
// memory with the DLL's decoder: the same bytes, the same opaque pixels.
#pragma once
#include "surfaces/lice_mem_bitmap.h"
#include "ui/window_state.h"

struct EmbeddedImage {
  unsigned short id;
  const unsigned char* data;
  int size;
};
// One per image of resources/skin_image_table.h, in its order.
extern const EmbeddedImage embedded_skin_images[];
extern const int embedded_skin_image_count;

// A new surface of the image with this id, or null when there is none or it
// does not decode.
LICE_MemBitmap* load_embedded_png(unsigned short id);

// Fills the eleven slots of the main window; a missing image leaves its slot empty.
void load_embedded_skin(SkinImages& images);
// Deletes each present image and empties the slots.
void release_embedded_skin(SkinImages& images);
