/*
 * Converts between slider positions (0..112) and stored percentages, truncating both ways, so
 * position 56 gives 50 and percent 83 gives 92, and decides which file takes the writes.
 */
#include "settings/settings_rules.h"

#include <climits>

#include "settings/slider_settings.h"

int percent_from_position(int position) {
  return static_cast<int>(position / static_cast<double>(slider_travel) * 100.0);
}

int position_from_percent(int percent) {
  const double position = percent / 100.0 * slider_travel;
  if (position >= 2147483647.0) return INT_MAX;
  if (position <= -2147483648.0) return INT_MIN;
  return static_cast<int>(position);
}

bool per_user_file_in_use(const SettingsFilesFound& found) {
  if (!found.beside_writable) return true;
  // The file beside the plug-in keeps the writes unless the copy is installed and the per-user
  // file also holds our section.
  if (found.beside_holds_ours && !(found.installed && found.per_user_holds_ours)) return false;
  return found.per_user_holds_ours;
}
