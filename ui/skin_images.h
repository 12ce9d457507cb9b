// The main window's eleven skin images, decoded from the DLL's resources at
// its creation and kept until it is destroyed; controls draw from these slots
// and never own them.
#pragma once
#include "ui/window_state.h"

// Decodes 111..119, 123, 124 in that order; a missing image leaves its slot empty.
void load_skin_images(SkinImages& images);
// Deletes each present image (124 first, 111 last) and empties the slots.
void release_skin_images(SkinImages& images);
