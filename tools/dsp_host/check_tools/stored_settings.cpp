/*
 * Writes a fixed table of keys and values into folder\plugin.ini, and afterwards compares what is
 * stored there with the same table. settings_changed skips the keys named in skip and reports the
 * first one that differs; stored_value reads a single key with a fallback.
 */
#include "tools/dsp_host/check_tools/stored_settings.h"

#include <windows.h>

#include "settings/slider_settings.h"

namespace {
struct StoredValue {
  const char* key;
  int value;
};
const StoredValue shown_settings[] = {
    {"bass_freq", 60},  {"bass", 40},       {"treb_freq", 20},   {"treb", 55}, {"preamp", 65},
    {"vbass_freq", 30}, {"vbass_gain", 50}, {"vbass_enable", 1}, {"gui", 1},
};
}  // namespace

void write_shown_settings(const std::string& folder, bool shown) {
  const std::string ini = folder + "\\plugin.ini";
  // Deleted first so no key from an earlier run survives.
  DeleteFileA(ini.c_str());
  for (const StoredValue& s : shown_settings) {
    // Only gui follows shown; every other key takes its table value.
    const int value = std::string(s.key) == "gui" ? (shown ? 1 : 0) : s.value;
    WritePrivateProfileStringA(settings_section, s.key, std::to_string(value).c_str(), ini.c_str());
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());  // flush the profile cache
}

std::string settings_changed(const std::string& folder, const std::string& skip) {
  const std::string padded = " " + skip + " ";
  for (const StoredValue& s : shown_settings) {
    // Padding both sides matches whole keys only: a skip of "bass" passes " bass " but not "
    // bass_freq ".
    if (padded.find(" " + std::string(s.key) + " ") != std::string::npos) continue;
    // A missing key reads as -1, which no table value equals, so it is reported as, for example,
    // "bass -1, was 40".
    const int stored = stored_value(folder, s.key, -1);
    if (stored != s.value)
      return std::string(s.key) + " " + std::to_string(stored) + ", was " + std::to_string(s.value);
  }
  return std::string();
}

int stored_value(const std::string& folder, const char* key, int missing) {
  const std::string ini = folder + "\\plugin.ini";
  return static_cast<int>(GetPrivateProfileIntA(settings_section, key, missing, ini.c_str()));
}
