// Which skin image fills which slot of the window's state, in the order they
// are loaded: the table's order without the about panel, which the about
// window or panel holds itself. Each shell loads them its own way.
#pragma once
#include "resources/skin_image_table.h"
#include "ui/window_state.h"

struct SkinSlot {
  SkinImageId id;
  LICE_MemBitmap* SkinImages::*image;
};

inline constexpr SkinSlot skin_slots[] = {
    {IDP_BACKGROUND, &SkinImages::background},   {IDP_KNOB, &SkinImages::knob},
    {IDP_CLOSE, &SkinImages::close},             {IDP_CLOSE_PRESSED, &SkinImages::close_pressed},
    {IDP_ABOUT, &SkinImages::about},             {IDP_ABOUT_PRESSED, &SkinImages::about_pressed},
    {IDP_EBS_ON, &SkinImages::ebs_on},           {IDP_EBS_PRESSED, &SkinImages::ebs_pressed},
    {IDP_EBS_OFF, &SkinImages::ebs_off},         {IDP_DONATE, &SkinImages::donate},
    {IDP_DONATE_PRESSED, &SkinImages::donate_pressed},
};
static_assert(sizeof(SkinImages) == sizeof skin_slots / sizeof skin_slots[0] * sizeof(LICE_MemBitmap*),
              "one slot for each image the state holds");
