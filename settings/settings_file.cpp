#include "settings/settings_file.h"

#include <windows.h>

#include "settings/settings_rules.h"
#include "settings/slider_settings.h"

char settings_path[settings_path_size] = {};

namespace {

bool have_settings_file() { return settings_path[0] != '\0'; }
}  // namespace

void build_settings_path(HINSTANCE module) {
  // Room for a name longer than the path buffer: when only the file name part
  // is too long, the directory still fits and the settings still work.
  char module_file_name[4 * settings_path_size];
  const DWORD length = GetModuleFileNameA(module, module_file_name, sizeof module_file_name);
  if (length >= sizeof module_file_name) {
    // The name was cut short: the directory is unknown, so keep no settings.
    settings_path[0] = '\0';
    return;
  }
  module_file_name[length] = '\0';
  make_settings_path(settings_path, settings_path_size, module_file_name);
}

int read_setting(const char* key, int default_value) {
  if (!have_settings_file()) return default_value;
  return static_cast<int>(GetPrivateProfileIntA(settings_section, key, default_value, settings_path));
}

void write_setting(const char* key, int value) {
  if (!have_settings_file()) return;
  char text[16];
  wsprintfA(text, "%d", value);
  WritePrivateProfileStringA(settings_section, key, text, settings_path);
}
