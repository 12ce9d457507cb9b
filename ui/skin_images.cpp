#include "ui/skin_images.h"

#include "surfaces/png_resource.h"
#include "ui/skin_slots.h"

namespace {
// Release order: the load order backwards, except that the about button's
// plain image goes before its pressed one.
LICE_MemBitmap* SkinImages::*const release_order[] = {
    &SkinImages::donate_pressed, &SkinImages::donate, &SkinImages::ebs_off,       &SkinImages::ebs_pressed,
    &SkinImages::ebs_on,         &SkinImages::about,  &SkinImages::about_pressed, &SkinImages::close_pressed,
    &SkinImages::close,          &SkinImages::knob,   &SkinImages::background,
};
static_assert(sizeof release_order / sizeof release_order[0] == sizeof skin_slots / sizeof skin_slots[0],
              "one release per slot");
}  // namespace

void load_skin_images(SkinImages& images) {
  for (const SkinSlot& slot : skin_slots) images.*slot.image = load_png_resource(slot.id);
}

void release_skin_images(SkinImages& images) {
  for (LICE_MemBitmap* SkinImages::*image : release_order) {
    delete (images.*image);
    images.*image = nullptr;
  }
}
