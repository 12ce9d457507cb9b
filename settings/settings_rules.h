// Pure rules of the settings file: where it lives and how slider positions
// become stored percentages and back.
#pragma once

// Cuts module_file_name at its last backslash and appends "\plugin.ini" into
// path (path_size bytes). Returns false, leaving path empty, when the result
// would not fit: the settings are then neither read nor written.
bool make_settings_path(char* path, int path_size, const char* module_file_name);

// position / 112 * 100, truncated toward zero.
int percent_from_position(int position);
// percent / 100 * 112, truncated toward zero; saturates at the int range.
int position_from_percent(int percent);
