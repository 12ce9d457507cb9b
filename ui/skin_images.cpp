#include "ui/skin_images.h"

#include "resources/resource_ids.h"
#include "surfaces/png_resource.h"

LICE_MemBitmap* image_background = nullptr;
LICE_MemBitmap* image_knob = nullptr;
LICE_MemBitmap* image_close = nullptr;
LICE_MemBitmap* image_close_pressed = nullptr;
LICE_MemBitmap* image_about = nullptr;
LICE_MemBitmap* image_about_pressed = nullptr;
LICE_MemBitmap* image_ebs_on = nullptr;
LICE_MemBitmap* image_ebs_pressed = nullptr;
LICE_MemBitmap* image_ebs_off = nullptr;
LICE_MemBitmap* image_donate = nullptr;
LICE_MemBitmap* image_donate_pressed = nullptr;

namespace {
struct Slot {
  SkinImageId id;
  LICE_MemBitmap** image;
};

// Load order: the table's order without the about panel, which the about window loads itself.
const Slot slots[] = {
    {IDP_BACKGROUND, &image_background},   {IDP_KNOB, &image_knob},
    {IDP_CLOSE, &image_close},             {IDP_CLOSE_PRESSED, &image_close_pressed},
    {IDP_ABOUT, &image_about},             {IDP_ABOUT_PRESSED, &image_about_pressed},
    {IDP_EBS_ON, &image_ebs_on},           {IDP_EBS_PRESSED, &image_ebs_pressed},
    {IDP_EBS_OFF, &image_ebs_off},         {IDP_DONATE, &image_donate},
    {IDP_DONATE_PRESSED, &image_donate_pressed},
};

// Release order: the load order backwards, except that the about button's
// plain image goes before its pressed one.
LICE_MemBitmap** const release_order[] = {
    &image_donate_pressed, &image_donate,        &image_ebs_off, &image_ebs_pressed,
    &image_ebs_on,         &image_about,         &image_about_pressed, &image_close_pressed,
    &image_close,          &image_knob,          &image_background,
};
static_assert(sizeof release_order / sizeof release_order[0] == sizeof slots / sizeof slots[0],
              "one release per slot");
}  // namespace

void load_skin_images() {
  for (const Slot& slot : slots) *slot.image = load_png_resource(slot.id);
}

void release_skin_images() {
  for (LICE_MemBitmap** image : release_order) {
    delete *image;
    *image = nullptr;
  }
}
