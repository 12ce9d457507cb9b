// The profile file beside the plug-in, section "dsp_tesmar".
#pragma once

// Fills settings_path from the plug-in's own file name.
void build_settings_path();
// One GetPrivateProfileIntA call; the default when there is no usable path.
int read_setting(const char* key, int default_value);
// One WritePrivateProfileStringA call with "%d"; nothing when there is no usable path.
void write_setting(const char* key, int value);
