// X events of a UI's window, turned into the window model's calls.
#pragma once
#include <X11/Xlib.h>

#include "lv2ui/ui_instance.h"

void handle_event(UiInstance& ui, XEvent& event);
