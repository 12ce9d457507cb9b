#include "tools/dsp_host/check_tools/scratch_files.h"

#include <windows.h>

#include "settings/slider_settings.h"

void write_file(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file; share mode 0 keeps others out while it is written.
  HANDLE f =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::string read_file(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(f);
  return bytes;
}

bool file_exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring widen(const std::string& text) {
  // The first call counts the terminator too, so "abc" gives 4 characters; after the conversion
  // pop_back drops it, leaving 3, and an empty input gives an empty result.
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.pop_back();
  return wide;
}

namespace {

// Wide calls with the \\?\ form: the scratch folder holds paths beyond 260 characters.
void remove_tree_wide(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // Clears read-only and similar attributes, which would otherwise stop the delete.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree_wide(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  // Removed last, after everything inside it has been deleted.
  RemoveDirectoryW(path.c_str());
}

void find_settings_files(const std::wstring& folder, std::vector<std::wstring>& found) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      find_settings_files(folder + L"\\" + name, found);
    } else if (lstrcmpiW(name.c_str(), L"plugin.ini") == 0) {
      found.push_back(folder + L"\\" + name);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

}  // namespace

void remove_tree(const std::string& path) { remove_tree_wide(L"\\\\?\\" + widen(path)); }

bool settings_file_below(const std::string& folder, std::string& where) {
  std::vector<std::wstring> found;
  find_settings_files(widen(folder), found);
  if (found.empty()) return false;
  where = std::string(found[0].begin(), found[0].end());
  return true;
}

std::string settings_text(const std::vector<std::pair<std::string, int>>& values) {
  std::string text = std::string("[") + settings_section + "]\r\n";
  // For example {{"bass", 40}} gives the section header line followed by "bass=40", each line
  // ending in CR LF.
  for (const auto& kv : values) text += kv.first + "=" + std::to_string(kv.second) + "\r\n";
  return text;
}
