// Reading back what the plug-in wrote, for the Windows tests.
#pragma once
#include <windows.h>

#include <string>

// The whole content of the file, or "" when it cannot be opened.
inline std::string file_text(const std::string& path) {
  std::string text;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// Waits until holds() is true, looking again each time something in the
// folder changes (the settings writer writes on a thread of its own); false
// when it still does not hold after bound_ms.
template <class Holds>
bool holds_once_written(const std::string& folder, Holds holds, DWORD bound_ms = 10000) {
  HANDLE change = FindFirstChangeNotificationA(
      folder.c_str(), FALSE,
      FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_FILE_NAME);
  if (change == INVALID_HANDLE_VALUE) return holds();
  const DWORD start = GetTickCount();
  bool held = holds();
  for (DWORD waited = 0; !held && waited < bound_ms; waited = GetTickCount() - start) {
    if (WaitForSingleObject(change, bound_ms - waited) != WAIT_OBJECT_0) break;
    FindNextChangeNotification(change);
    held = holds();
  }
  FindCloseChangeNotification(change);
  return held || holds();
}
