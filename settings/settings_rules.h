// Pure rules of the settings file: where it lives and how slider positions
// become stored percentages and back.
#pragma once
#include <cstddef>

// Cuts module_file_name at its last backslash and appends "\plugin.ini" into
// path (path_size characters). Returns false, leaving path empty, when the
// result would not fit: the settings are then neither read nor written.
template <class Char>
bool make_settings_path(Char* path, int path_size, const Char* module_file_name) {
  static const char file_name[] = "\\plugin.ini";
  std::size_t length = 0;
  while (module_file_name[length]) ++length;
  // Cut at the last backslash after the first character; no backslash leaves nothing.
  std::size_t cut = length;
  while (cut > 0 && module_file_name[cut] != '\\') --cut;
  if (cut + sizeof file_name > static_cast<std::size_t>(path_size)) {
    if (path_size > 0) path[0] = 0;
    return false;
  }
  for (std::size_t i = 0; i < cut; ++i) path[i] = module_file_name[i];
  for (std::size_t i = 0; i < sizeof file_name; ++i) path[cut + i] = static_cast<Char>(file_name[i]);
  return true;
}

// position / 112 * 100, truncated toward zero.
int percent_from_position(int position);
// percent / 100 * 112, truncated toward zero; saturates at the int range.
int position_from_percent(int percent);

// What a start finds about the two files that could keep the settings. A file
// that could not be read counts as holding our section: a moment's lock must
// not move the settings to another file.
struct SettingsFilesFound {
  bool beside_writable;      // plugin.ini beside the plug-in can be written
  bool beside_holds_ours;    // it holds our section (or could not be read)
  bool per_user_holds_ours;  // the per-user plugin.ini holds it (or could not be read)
  // The plug-in's folder lies under Program Files: only an administrator's
  // session (or the system's redirection of a legacy program's writes) finds
  // it writable, so there writability tells nothing of whose file it is.
  bool installed;
};

// Whether the per-user file takes this start's writes; else the file beside
// the plug-in does. A portable install keeps its own file whatever the
// per-user one holds; the per-user file, once it holds our section, stays the
// user's, also in an administrator's session of an installed copy.
bool per_user_file_in_use(const SettingsFilesFound& found);
