#include "ui/skin_images.h"

#include "resources/resource_ids.h"
#include "surfaces/png_resource.h"

namespace {
struct Slot {
  SkinImageId id;
  LICE_MemBitmap* SkinImages::*image;
};

// Load order: the table's order without the about panel, which the about window loads itself.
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

// Release order: the load order backwards, except that the about button's
// plain image goes before its pressed one.
LICE_MemBitmap* SkinImages::*const release_order[] = {
    &SkinImages::donate_pressed, &SkinImages::donate, &SkinImages::ebs_off,       &SkinImages::ebs_pressed,
    &SkinImages::ebs_on,         &SkinImages::about,  &SkinImages::about_pressed, &SkinImages::close_pressed,
    &SkinImages::close,          &SkinImages::knob,   &SkinImages::background,
};
static_assert(sizeof release_order / sizeof release_order[0] == sizeof slots / sizeof slots[0],
              "one release per slot");
}  // namespace

void load_skin_images(SkinImages& images) {
  for (const Slot& slot : slots) images.*slot.image = load_png_resource(slot.id);
}

void release_skin_images(SkinImages& images) {
  for (LICE_MemBitmap* SkinImages::*image : release_order) {
    delete (images.*image);
    images.*image = nullptr;
  }
}
