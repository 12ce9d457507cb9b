// The profile file beside the plug-in, section "dsp_tesmar".
#pragma once
#include <windows.h>

constexpr int settings_path_size = 260;
// Full path of plugin.ini; empty when the plug-in's folder leaves no room for it.
extern char settings_path[settings_path_size];

// Fills settings_path from the file name of the plug-in module.
void build_settings_path(HINSTANCE module);
// One GetPrivateProfileIntA call; the default when there is no usable path.
int read_setting(const char* key, int default_value);
// One WritePrivateProfileStringA call with "%d"; nothing when there is no usable path.
void write_setting(const char* key, int value);
