#include "settings/settings_file.h"

#include <shlobj.h>
#include <windows.h>

#include "settings/settings_rules.h"
#include "settings/slider_settings.h"

wchar_t settings_path[settings_path_size] = {};
wchar_t per_user_settings_path[per_user_settings_path_size] = {};

namespace {
constexpr const wchar_t* section = L"dsp_tesmar";

// Below the user's roaming application data: where the player keeps the
// settings of plug-ins whose own folder it cannot write.
constexpr const wchar_t* per_user_folders[] = {L"\\Winamp", L"\\Plugins"};
constexpr const wchar_t* per_user_file = L"\\plugin.ini";

// Keys are ASCII names of ours.
struct WideKey {
  explicit WideKey(const char* key) {
    int i = 0;
    for (; key[i] && i < 31; ++i) text[i] = static_cast<wchar_t>(key[i]);
    text[i] = L'\0';
  }
  wchar_t text[32];
};

bool append(wchar_t* path, int size, const wchar_t* tail) {
  const int length = lstrlenW(path);
  const int tail_length = lstrlenW(tail);
  if (length + tail_length >= size) return false;
  lstrcpyW(path + length, tail);
  return true;
}

// The per-user plugin.ini's full path, or false when the shell has no roaming
// folder for this user or the path does not fit.
bool per_user_path(wchar_t* path, int size) {
  PIDLIST_ABSOLUTE folder = nullptr;
  if (FAILED(SHGetKnownFolderIDList(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder))) return false;
  const bool found = SHGetPathFromIDListEx(folder, path, size, GPFIDL_DEFAULT) && path[0];
  ILFree(folder);
  if (!found) return false;
  for (const wchar_t* name : per_user_folders) {
    if (!append(path, size, name)) return false;
  }
  return append(path, size, per_user_file);
}

// Whether a save could write the file at path. A file another program holds
// open for a moment still counts as writable: the next save gets through.
bool can_write(const wchar_t* path) {
  // Windows refuses to write a read-only file to anyone, administrators too.
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_FILE_NOT_FOUND) return false;  // read-only, a directory, refused
    // No file yet: make one as the first save would, and let it go again.
    file = CreateFileW(path, GENERIC_WRITE, share, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
  }
  CloseHandle(file);
  return true;
}

bool holds_our_section(const wchar_t* path) {
  wchar_t keys[4];
  return GetPrivateProfileStringW(section, nullptr, L"", keys, 4, path) > 0;
}

bool has_key(const wchar_t* path, const wchar_t* key) {
  wchar_t value[4];
  return GetPrivateProfileStringW(section, key, L"", value, 4, path) > 0;
}

// The player's folders below the roaming folder, made on the first save there.
void make_per_user_folders() {
  wchar_t folder[per_user_settings_path_size];
  lstrcpyW(folder, per_user_settings_path);
  wchar_t* file_name = folder + lstrlenW(folder) - lstrlenW(per_user_file);
  *file_name = L'\0';
  wchar_t* plugins = file_name - lstrlenW(per_user_folders[1]);
  *plugins = L'\0';
  CreateDirectoryW(folder, nullptr);
  *plugins = L'\\';
  CreateDirectoryW(folder, nullptr);
}
}  // namespace

void locate_settings(HINSTANCE module, SettingsLocation& found) {
  found.beside[0] = L'\0';
  found.per_user[0] = L'\0';
  // Room for a name longer than the path buffer: when only the file name part
  // is too long, the directory still fits and the settings still work.
  wchar_t module_file_name[4 * settings_path_size];
  const DWORD length = GetModuleFileNameW(module, module_file_name, 4 * settings_path_size);
  // A name cut short leaves the directory unknown: no settings.
  if (length == 0 || length >= 4 * settings_path_size) return;
  module_file_name[length] = L'\0';
  if (!make_settings_path(found.beside, settings_path_size, module_file_name)) return;
  if (!per_user_path(found.per_user, per_user_settings_path_size)) {
    found.per_user[0] = L'\0';
    return;
  }
  // Once the user's own file holds our section it stays theirs, even where the
  // folder beside the plug-in later turns writable.
  if (holds_our_section(found.per_user)) return;
  if (can_write(found.beside)) found.per_user[0] = L'\0';
}

void use_settings_location(const SettingsLocation& found) {
  lstrcpynW(settings_path, found.beside, settings_path_size);
  lstrcpynW(per_user_settings_path, found.per_user, per_user_settings_path_size);
}

int read_setting(const char* key, int default_value) {
  if (!settings_path[0]) return default_value;
  const WideKey wide(key);
  const wchar_t* file =
      per_user_settings_path[0] && has_key(per_user_settings_path, wide.text) ? per_user_settings_path : settings_path;
  return static_cast<int>(GetPrivateProfileIntW(section, wide.text, default_value, file));
}

bool write_setting(const char* key, int value) {
  if (!settings_path[0]) return true;
  const WideKey wide(key);
  wchar_t text[16];
  wsprintfW(text, L"%d", value);
  if (!per_user_settings_path[0]) return WritePrivateProfileStringW(section, wide.text, text, settings_path);
  if (WritePrivateProfileStringW(section, wide.text, text, per_user_settings_path)) return true;
  make_per_user_folders();
  return WritePrivateProfileStringW(section, wide.text, text, per_user_settings_path);
}
