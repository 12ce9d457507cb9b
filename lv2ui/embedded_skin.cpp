/*
 * Decodes embedded PNG bytes into new surfaces by id, with a linear search over the generated
 * table, and fills or empties a SkinImages through the member pointers in skin_slots.
 */
#include "lv2ui/embedded_skin.h"

#include "surfaces/png_decode.h"
#include "ui/skin_slots.h"

LICE_MemBitmap* load_embedded_png(unsigned short id) {
  for (int i = 0; i < embedded_skin_image_count; ++i) {
    if (embedded_skin_images[i].id == id) {
      return decode_png(embedded_skin_images[i].data, embedded_skin_images[i].size);
    }
  }
  return nullptr;
}

void load_embedded_skin(SkinImages& images) {
  for (const SkinSlot& slot : skin_slots) images.*slot.image = load_embedded_png(slot.id);
}

void release_embedded_skin(SkinImages& images) {
  for (const SkinSlot& slot : skin_slots) {
    delete (images.*slot.image);
    // Nulling the slot after delete makes a second release harmless, since deleting null does
    // nothing.
    images.*slot.image = nullptr;
  }
}
