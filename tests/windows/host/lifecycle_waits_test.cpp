// Host calls that must not wait on something they cannot see: a modal loop on
// the plug-in's window thread, or a thread the loader lock holds back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dsp/tone_parameters.h"
#include "host/module_lifecycle.h"
#include "settings/slider_settings.h"
#include "ui/main_window.h"

namespace {
// Waits (bounded) for a condition another thread brings about.
template <class Condition>
bool eventually(Condition condition) {
  for (int waited = 0; waited < 20000; waited += 10) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

// The loader's own lock, as a DllMain runs under it.
RTL_CRITICAL_SECTION* loader_lock() {
  const auto* teb = reinterpret_cast<const unsigned char*>(NtCurrentTeb());
  const auto* peb = *reinterpret_cast<const unsigned char* const*>(teb + 0x30);
  return *reinterpret_cast<RTL_CRITICAL_SECTION* const*>(peb + 0xA0);
}

bool in_menu_mode(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & GUI_INMENUMODE);
}

// init keeps its settings beside the module's own file: here, beside the test executable.
class LifecycleWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    ini = exe;
    ini = ini.substr(0, ini.rfind('\\')) + "\\plugin.ini";
    DeleteFileA(ini.c_str());
    module.instance = GetModuleHandleW(nullptr);
  }
  void TearDown() override {
    quit_module(&module);
    DeleteFileA(ini.c_str());
  }
  void store(const char* key, const char* value) {
    WritePrivateProfileStringA(settings_section, key, value, ini.c_str());
  }

  std::string ini;
  DspModule module = {"test", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};
}  // namespace

TEST_F(LifecycleWaits, QuitEndsTheSystemMenuAndTheWindowsGo) {
  store("gui", "1");
  init_module(&module);
  const HWND main = main_window;
  ASSERT_TRUE(IsWindow(main));
  // Alt+Space: the system menu's loop runs on the window thread.
  PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  ASSERT_TRUE(eventually([&] { return in_menu_mode(main); })) << "the system menu did not open";
  quit_module(&module);
  EXPECT_FALSE(IsWindow(main)) << "quit came back with the window still up";
  // A new start works at once.
  init_module(&module);
  EXPECT_TRUE(IsWindow(main_window));
}

TEST_F(LifecycleWaits, InitUnderTheLoaderLockTakesTheStoredSoundAtOnceAndTheWindowLater) {
  store("vbass_enable", "0");
  store("gui", "1");
  tone_parameters.vbass_enable.store(1);
  RTL_CRITICAL_SECTION* lock = loader_lock();
  ASSERT_TRUE(lock);
  EnterCriticalSection(lock);
  init_module(&module);
  const int vbass_enable = tone_parameters.vbass_enable.load();
  LeaveCriticalSection(lock);
  EXPECT_EQ(vbass_enable, 0) << "the first block would not have the stored sound";
  EXPECT_TRUE(eventually([] { return main_window && IsWindowVisible(main_window); }));
}
