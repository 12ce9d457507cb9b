#include "settings/settings_file.h"

#include <shlobj.h>
#include <windows.h>

#include "settings/settings_report.h"
#include "settings/settings_rules.h"
#include "settings/slider_settings.h"

wchar_t settings_path[settings_path_size] = {};
wchar_t per_user_settings_path[per_user_settings_path_size] = {};

namespace {
const wchar_t* const section = wide_settings_section.text;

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

// A value as the profile file holds it.
struct ValueText {
  explicit ValueText(int value) { wsprintfW(text, L"%d", value); }
  wchar_t text[16];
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

// What opening a file to read it found.
enum class Access { readable, absent, refused };

// Opens path to read and holds it open, so that nobody can take it for
// himself alone while the profile functions read it. A file held by another
// program is tried again while wait_left_ms lasts (and that is used up). A
// directory in its place holds no settings, as no file would.
Access hold_to_read(const wchar_t* path, HANDLE& held, DWORD& error, DWORD& wait_left_ms) {
  held = INVALID_HANDLE_VALUE;
  error = 0;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return Access::absent;
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  for (;;) {
    held = CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held != INVALID_HANDLE_VALUE) return Access::readable;
    error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Access::absent;
    if (wait_left_ms == 0) return Access::refused;
    const DWORD step = wait_left_ms < 20 ? wait_left_ms : 20;
    Sleep(step);
    wait_left_ms -= step;
  }
}

void let_go(HANDLE held) {
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
}

// Whether a file holds our section, or may: one that could not be read counts.
bool may_hold_our_section(const wchar_t* path) {
  HANDLE held;
  DWORD error;
  DWORD no_wait = 0;
  const Access access = hold_to_read(path, held, error, no_wait);
  if (access != Access::readable) return access == Access::refused;
  wchar_t keys[4];
  const bool holds = GetPrivateProfileStringW(section, nullptr, L"", keys, 4, path) > 0;
  let_go(held);
  return holds;
}

// Whether path lies in a Program Files folder (the 32-bit one, and on 64-bit
// Windows the 64-bit one too).
bool under_program_files(const wchar_t* path) {
  wchar_t folders[3][MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folders[0]);
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, SHGFP_TYPE_CURRENT, folders[1]);
  GetEnvironmentVariableW(L"ProgramW6432", folders[2], MAX_PATH);
  for (const wchar_t* folder : folders) {
    const int length = lstrlenW(folder);
    if (length == 0 || lstrlenW(path) <= length || path[length] != L'\\') continue;
    if (CompareStringOrdinal(path, length, folder, length, TRUE) == CSTR_EQUAL) return true;
  }
  return false;
}

// The player's folders below the roaming folder, made on the first save there
// when they are missing.
void make_per_user_folders() {
  wchar_t folder[per_user_settings_path_size];
  lstrcpyW(folder, per_user_settings_path);
  wchar_t* file_name = folder + lstrlenW(folder) - lstrlenW(per_user_file);
  *file_name = L'\0';
  if (GetFileAttributesW(folder) != INVALID_FILE_ATTRIBUTES) return;
  wchar_t* plugins = file_name - lstrlenW(per_user_folders[1]);
  *plugins = L'\0';
  CreateDirectoryW(folder, nullptr);
  *plugins = L'\\';
  CreateDirectoryW(folder, nullptr);
}

// What this session knows of a key's value in the files, so that a save
// writes only what changed here.
enum class Known {
  beside,    // the file beside the plug-in held value (or lacked the key)
  per_user,  // the per-user file held it
  unread,    // the file could not be read: value is the default, never written unless it changes
  unsaved,   // a write of value was refused: written at every save until it gets through
};

struct KnownValue {
  char key[16];
  int value;
  Known known;
  bool as_written;  // the file's text is value's own "%d" text (a save leaves it alone)
};

// Every key of ours fits, with room to spare.
constexpr int known_capacity = 16;
KnownValue known_values[known_capacity];
int known_count = 0;
DWORD read_wait_left_ms = 0;
int refusals_in_a_row = 0;
DWORD last_refusal = 0;

KnownValue* find_known(const char* key) {
  for (int i = 0; i < known_count; ++i) {
    if (lstrcmpA(known_values[i].key, key) == 0) return &known_values[i];
  }
  return nullptr;
}

void remember(const char* key, int value, Known known, bool as_written) {
  KnownValue* entry = find_known(key);
  if (!entry) {
    if (known_count == known_capacity || lstrlenA(key) >= static_cast<int>(sizeof entry->key)) return;
    entry = &known_values[known_count++];
    lstrcpyA(entry->key, key);
  }
  entry->value = value;
  entry->known = known;
  entry->as_written = as_written;
}

const wchar_t* target_file() { return per_user_settings_path[0] ? per_user_settings_path : settings_path; }
Known target_known() { return per_user_settings_path[0] ? Known::per_user : Known::beside; }

// The key's text in path, or false when the file lacks it (or cannot be read).
bool key_text(const wchar_t* path, const wchar_t* key, wchar_t* text, int size) {
  return GetPrivateProfileStringW(section, key, L"", text, size, path) > 0;
}

bool write_to_file(const char* key, int value);

// A write that did not get through: where the per-user file refuses for good,
// the file beside the plug-in takes over if it can be written; else the values
// stay in memory for the retries.
bool refused(const char* key, int value, DWORD error) {
  ++refusals_in_a_row;
  last_refusal = error;
  remember(key, value, Known::unsaved, false);
  const wchar_t* target = target_file();
  if (can_write(target)) {
    report_settings_state(target, SettingsState::write_refused, error);
    return false;
  }
  if (per_user_settings_path[0] && can_write(settings_path)) {
    report_settings_state(per_user_settings_path, SettingsState::fallback, error);
    per_user_settings_path[0] = L'\0';
    // What the per-user file held goes along: the next start reads the file
    // beside the plug-in alone.
    for (int i = 0; i < known_count; ++i) {
      if (known_values[i].known == Known::per_user) write_to_file(known_values[i].key, known_values[i].value);
    }
    return write_to_file(key, value);
  }
  report_settings_state(target, SettingsState::in_memory, error);
  return false;
}

bool write_to_file(const char* key, int value) {
  const WideKey wide(key);
  const ValueText text(value);
  const wchar_t* target = target_file();
  // Windows refuses to write a read-only file to anyone; so do we, where the
  // system would let an all-powerful user through (Wine run as root).
  const DWORD attributes = GetFileAttributesW(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return refused(key, value, ERROR_ACCESS_DENIED);
  bool written = WritePrivateProfileStringW(section, wide.text, text.text, target);
  if (!written && per_user_settings_path[0]) {
    make_per_user_folders();
    written = WritePrivateProfileStringW(section, wide.text, text.text, target);
  }
  if (!written) return refused(key, value, GetLastError());
  refusals_in_a_row = 0;
  remember(key, value, target_known(), true);
  report_settings_state(target, SettingsState::fine, 0);
  return true;
}

// Whether a save must write value: the user changed it here, the file lacks
// it, or the file's text is not its own "%d" text (as a save always wrote).
bool needs_writing(const char* key, int value) {
  const KnownValue* entry = find_known(key);
  if (!entry || entry->known == Known::unsaved) return true;
  if (entry->known == Known::unread) return value != entry->value;
  const WideKey wide(key);
  wchar_t now[16];
  const bool present = key_text(target_file(), wide.text, now, 16);
  if (entry->known != target_known()) {
    // Known from the other file (the starting values beside the plug-in, or
    // the per-user file before a fallback): what the target holds decides.
    return !present || lstrcmpW(now, ValueText(value).text) != 0;
  }
  if (value != entry->value || !present) return true;
  // Unchanged here: another program's later value stands. A text that was not
  // the value's own "%d" when read ("025", "abc") is rewritten, as every save did.
  return !entry->as_written;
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
  if (!make_settings_path(found.beside, settings_path_size, module_file_name)) {
    report_settings_state(module_file_name, SettingsState::path_too_long, ERROR_FILENAME_EXCED_RANGE);
    return;
  }
  if (!per_user_path(found.per_user, per_user_settings_path_size)) {
    found.per_user[0] = L'\0';
    return;
  }
  SettingsFilesFound files = {};
  files.beside_writable = can_write(found.beside);
  files.beside_holds_ours = may_hold_our_section(found.beside);
  files.per_user_holds_ours = may_hold_our_section(found.per_user);
  files.installed = under_program_files(found.beside);
  if (!per_user_file_in_use(files)) found.per_user[0] = L'\0';
}

void use_settings_location(const SettingsLocation& found) {
  lstrcpynW(settings_path, found.beside, settings_path_size);
  lstrcpynW(per_user_settings_path, found.per_user, per_user_settings_path_size);
  known_count = 0;
  read_wait_left_ms = settings_read_wait_ms;
  refusals_in_a_row = 0;
  forget_reported_settings_states();
}

int read_setting(const char* key, int default_value) {
  if (!settings_path[0]) return default_value;
  const WideKey wide(key);
  // The per-user file's key first, then the one beside the plug-in.
  const wchar_t* files[2] = {per_user_settings_path, settings_path};
  const Known where[2] = {Known::per_user, Known::beside};
  bool unreadable = false;
  for (int i = 0; i < 2; ++i) {
    const wchar_t* file = files[i];
    if (!file[0]) continue;
    HANDLE held;
    DWORD error;
    const Access access = hold_to_read(file, held, error, read_wait_left_ms);
    if (access == Access::refused) {
      report_settings_state(file, SettingsState::unreadable, error);
      unreadable = true;
      continue;
    }
    if (access == Access::absent) continue;
    wchar_t text[16];
    const bool present = key_text(file, wide.text, text, 16);
    const int value = present ? static_cast<int>(GetPrivateProfileIntW(section, wide.text, default_value, file))
                              : default_value;
    let_go(held);
    report_settings_state(file, SettingsState::fine, 0);
    if (!present) continue;
    if (unreadable) break;  // the user's own value may lie in the file that could not be read
    remember(key, value, where[i], lstrcmpW(text, ValueText(value).text) == 0);
    return value;
  }
  // No file holds the key: the default, written by the first save unless a
  // file that could not be read may hold the user's own value.
  remember(key, default_value, unreadable ? Known::unread : target_known(), true);
  return default_value;
}

bool save_setting(const char* key, int value) {
  if (!settings_path[0]) return true;
  if (!needs_writing(key, value)) return true;
  return write_to_file(key, value);
}

bool write_setting(const char* key, int value) {
  if (!settings_path[0]) return true;
  return write_to_file(key, value);
}

DWORD settings_retry_delay_ms() {
  // 1, 2, 4, ... 32 s: a file refused for good is not hammered.
  const int doublings = refusals_in_a_row <= 1 ? 0 : (refusals_in_a_row > 6 ? 5 : refusals_in_a_row - 1);
  return 1000u << doublings;
}

namespace {
bool values_left_unsaved() {
  for (int i = 0; i < known_count; ++i) {
    if (known_values[i].known == Known::unsaved) return true;
  }
  return false;
}
}  // namespace

void report_settings_lost() {
  if (values_left_unsaved()) report_settings_state(target_file(), SettingsState::lost, last_refusal);
}
