#include "settings/settings_rules.h"

#include <climits>
#include <cstring>

#include "settings/slider_settings.h"

bool make_settings_path(char* path, int path_size, const char* module_file_name) {
  static const char file_name[] = "\\plugin.ini";
  // Cut at the last backslash after the first character; no backslash leaves nothing.
  size_t cut = std::strlen(module_file_name);
  while (cut > 0 && module_file_name[cut] != '\\') --cut;
  if (cut + sizeof file_name > static_cast<size_t>(path_size)) {
    if (path_size > 0) path[0] = '\0';
    return false;
  }
  std::memcpy(path, module_file_name, cut);
  std::memcpy(path + cut, file_name, sizeof file_name);
  return true;
}

int percent_from_position(int position) {
  return static_cast<int>(position / static_cast<double>(slider_travel) * 100.0);
}

int position_from_percent(int percent) {
  const double position = percent / 100.0 * slider_travel;
  if (position >= 2147483647.0) return INT_MAX;
  if (position <= -2147483648.0) return INT_MIN;
  return static_cast<int>(position);
}
