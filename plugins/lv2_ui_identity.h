// How hosts find the plug-in's window (lv2ui/) in the bundle: its URI and library.
#pragma once

constexpr const char* lv2_ui_uri = "urn:tesmar:dsp#ui";
// The library's name without the platform's suffix.
constexpr const char* lv2_ui_library = "tesmar_ui";
