// Test support: a private plugin.ini in a fresh temporary folder, and the main
// window created from the test executable's own copy of the resources.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "surfaces/png_resource.h"
#include "tests/windows/file_text.h"
#include "ui/accessible_window.h"
#include "ui/ebs_button.h"
#include "ui/control_list.h"
#include "ui/main_window.h"
#include "ui/slider.h"
#include "ui/window_model.h"
#include "settings/slider_settings.h"

class TempSettings {
 public:
  TempSettings() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "tesmar_" + std::to_string(GetCurrentProcessId()) + "_" +
              std::to_string(next_id()++);
    CreateDirectoryA(folder_.c_str(), nullptr);
    file_ = folder_ + "\\plugin.ini";
    MultiByteToWideChar(CP_ACP, 0, file_.c_str(), -1, settings_path, settings_path_size);
    per_user_settings_path[0] = L'\0';
    module_instance = GetModuleHandleW(nullptr);
  }
  ~TempSettings() {
    DeleteFileA(file_.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  const std::string& file() const { return file_; }
  bool exists() const { return GetFileAttributesA(file_.c_str()) != INVALID_FILE_ATTRIBUTES; }

  void write_text(const std::string& text) const {
    HANDLE h = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
  }

  std::string text() const { return file_text(file_); }

  // The key=value lines of section [dsp_tesmar], in file order.
  std::vector<std::string> section_lines() const { return lines_of(settings_section); }

  std::vector<std::string> lines_of(const std::string& section) const {
    std::vector<std::string> lines;
    const std::string all = text();
    bool inside = false;
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start = end + 1;
      if (line.empty()) continue;
      if (line.front() == '[') {
        inside = line == "[" + section + "]";
      } else if (inside) {
        lines.push_back(line);
      }
    }
    return lines;
  }

 private:
  static int& next_id() {
    static int id = 0;
    return id;
  }
  std::string folder_;
  std::string file_;
};

// The main window as init creates it, owned by the test; destroying it saves.
class TestMainWindow {
 public:
  TestMainWindow() {
    window_ =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), nullptr, main_window_proc, 0);
  }
  ~TestMainWindow() { destroy(); }
  void destroy() {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    // What the window thread does once its windows are gone.
    unload_accessibility_libraries();
  }
  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// The live main window's EBS toggle, found where the window shows it.
inline EBSButton* ebs_toggle() {
  return dynamic_cast<EBSButton*>(
      find_control_at(main_window_state, toggle_box.left + 1, toggle_box.top + 1));
}
