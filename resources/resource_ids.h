// Ids of the plug-in's own resources; shared by the resource script and the code.
#pragma once
#include "skin_image_table.h"

#define IDD_MAIN_WINDOW 101
#define IDD_ABOUT_WINDOW 121
