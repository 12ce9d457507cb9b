#include "lv2ui/embedded_skin.h"

#include "resources/skin_image_table.h"
#include "surfaces/png_decode.h"

namespace {
struct Slot {
  SkinImageId id;
  LICE_MemBitmap* SkinImages::*image;
};
// The main window's images; the about panel is the about overlay's own.
const Slot slots[] = {
    {IDP_BACKGROUND, &SkinImages::background},
    {IDP_KNOB, &SkinImages::knob},
    {IDP_CLOSE, &SkinImages::close},
    {IDP_CLOSE_PRESSED, &SkinImages::close_pressed},
    {IDP_ABOUT, &SkinImages::about},
    {IDP_ABOUT_PRESSED, &SkinImages::about_pressed},
    {IDP_EBS_ON, &SkinImages::ebs_on},
    {IDP_EBS_PRESSED, &SkinImages::ebs_pressed},
    {IDP_EBS_OFF, &SkinImages::ebs_off},
    {IDP_DONATE, &SkinImages::donate},
    {IDP_DONATE_PRESSED, &SkinImages::donate_pressed},
};
static_assert(sizeof(SkinImages) == sizeof slots / sizeof slots[0] * sizeof(LICE_MemBitmap*),
              "one slot for each image the state holds");
}  // namespace

LICE_MemBitmap* load_embedded_png(unsigned short id) {
  for (int i = 0; i < embedded_skin_image_count; ++i) {
    if (embedded_skin_images[i].id == id) {
      return decode_png(embedded_skin_images[i].data, embedded_skin_images[i].size);
    }
  }
  return nullptr;
}

void load_embedded_skin(SkinImages& images) {
  for (const Slot& slot : slots) images.*slot.image = load_embedded_png(slot.id);
}

void release_embedded_skin(SkinImages& images) {
  for (const Slot& slot : slots) {
    delete (images.*slot.image);
    images.*slot.image = nullptr;
  }
}
