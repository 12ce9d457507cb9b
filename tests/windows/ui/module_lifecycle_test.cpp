#include "host/module_lifecycle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dsp/tone_parameters.h"
#include "settings/settings_file.h"
#include "surfaces/png_resource.h"
#include "tests/windows/file_text.h"
#include "tests/windows/settings/settings_fixture.h"
#include "ui/about_window.h"
#include "ui/ebs_button.h"
#include "ui/main_window.h"
#include "settings/slider_settings.h"

namespace {
using Lines = std::vector<std::string>;
std::vector<HWND> destroyed;
WNDPROC original_procs[2];

// Stands in front of each window's own procedure, on the thread that owns the
// windows, and notes the order in which they are destroyed.
template <int slot>
LRESULT CALLBACK record_destruction(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) destroyed.push_back(window);
  return CallWindowProcW(original_procs[slot], window, message, wparam, lparam);
}

template <int slot>
void watch_destruction(HWND window) {
  original_procs[slot] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&record_destruction<slot>)));
}

// configure and a second init post a show request to the window's own thread
// and return at once: the request's handling is what the tests wait for. A
// second init's request has the settings writer read "gui", which posts the
// showing request back: that one is waited for.
HANDLE show_handled = nullptr;
WNDPROC show_original = nullptr;

LRESULT CALLBACK note_show_handled(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT result = CallWindowProcW(show_original, window, message, wparam, lparam);
  if (message == show_window_request && wparam != show_if_stored) SetEvent(show_handled);
  return result;
}

// Makes the call and waits (bounded) until the window has handled the show
// request it posted.
bool show_request_handled(HWND window, const std::function<void()>& call) {
  show_handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  show_original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&note_show_handled)));
  call();
  const bool handled = WaitForSingleObject(show_handled, 10000) == WAIT_OBJECT_0;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(show_original));
  CloseHandle(show_handled);
  return handled;
}

RECT window_rect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}
}  // namespace

// init builds the settings path beside the module's own file: here, beside the
// test executable. Each test starts without that file and removes it after.
class LifecycleTest : public ::testing::Test {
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
  std::string stored(const char* key) {
    char value[64];
    GetPrivateProfileStringA(settings_section, key, "(none)", value, sizeof value, ini.c_str());
    return value;
  }
  std::string text() { return file_text(ini); }
  // The value reaches the file soon: the settings writer stores it.
  bool stored_soon(const char* key, const std::string& value) {
    return holds_once_written(ini.substr(0, ini.rfind('\\')), [&] { return stored(key) == value; });
  }
  void run_once() {
    init_module(&module);
    quit_module(&module);
  }
  Lines lines() {
    char all[4096];
    const DWORD n = GetPrivateProfileSectionA(settings_section, all, sizeof all, ini.c_str());
    Lines result;
    for (const char* p = all; p < all + n && *p; p += strlen(p) + 1) result.push_back(p);
    return result;
  }

  std::string ini;
  DspModule module = {"test", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

TEST_F(LifecycleTest, FirstInitShowsTheDefaultWindowAtTheOrigin) {
  EXPECT_EQ(init_module(&module), 0);
  EXPECT_EQ(module_instance, module.instance);
  EXPECT_EQ(std::wstring(settings_path), std::wstring(ini.begin(), ini.end()));
  EXPECT_EQ(per_user_settings_path[0], L'\0') << "the folder beside the test is writable";
  ASSERT_TRUE(IsWindow(main_window));
  ASSERT_TRUE(IsWindow(about_window));
  EXPECT_TRUE(IsWindowVisible(main_window));
  EXPECT_FALSE(IsWindowVisible(about_window));
  const RECT rect = window_rect(main_window);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 202);
  EXPECT_EQ(rect.bottom, 259);
  const RECT about = window_rect(about_window);
  EXPECT_EQ(about.right - about.left, 147);
  EXPECT_EQ(about.bottom - about.top, 171);
  EXPECT_EQ(main_window_state.sliders[0]->position, 92);
  EXPECT_EQ(tone_parameters.vbass_enable.load(), 1);
  EXPECT_FALSE(GetFileAttributesA(ini.c_str()) != INVALID_FILE_ATTRIBUTES) << "init only reads";
}

TEST_F(LifecycleTest, CloseThenConfigureShowsTheSameWindowAgain) {
  init_module(&module);
  const HWND window = main_window;
  Slider* slider = main_window_state.sliders[2];
  slider->position = 40;
  SendMessageW(main_window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(main_window));
  EXPECT_TRUE(stored_soon("gui", "0")) << stored("gui");

  EXPECT_TRUE(show_request_handled(main_window, [this] { configure_module(&module); }));
  EXPECT_TRUE(IsWindowVisible(main_window));
  EXPECT_TRUE(stored_soon("gui", "1")) << stored("gui");
  EXPECT_EQ(main_window, window);
  EXPECT_EQ(main_window_state.sliders[2], slider);
  EXPECT_EQ(slider->position, 40);
  EXPECT_TRUE(stored_soon("gui", "1")) << stored("gui");
}

TEST_F(LifecycleTest, QuitDestroysTheAboutWindowFirstAndSavesTenKeysWithoutGui) {
  init_module(&module);
  store("gui", "7");  // destruction must leave it alone
  SetWindowPos(main_window, nullptr, 120, 80, 0, 0, SWP_NOSIZE);
  const HWND main = main_window;
  const HWND about = about_window;

  destroyed.clear();
  watch_destruction<0>(main);
  watch_destruction<1>(about);
  quit_module(&module);
  EXPECT_EQ(destroyed, (std::vector<HWND>{about, main}));
  EXPECT_FALSE(IsWindow(main));
  EXPECT_FALSE(IsWindow(about));
  EXPECT_EQ(lines(), (Lines{"gui=7", "bass=25", "treb=47", "preamp=70", "bass_freq=83", "treb_freq=0",
                            "vbass_freq=17", "vbass_gain=47", "vbass_enable=1", "x=120", "y=80"}));

  // Outside init..quit there is no window: configure and quit change nothing.
  configure_module(&module);
  quit_module(&module);
  EXPECT_EQ(stored("gui"), "7");
}

TEST_F(LifecycleTest, StoredSettingsComeBackAfterARestart) {
  store("gui", "0");
  store("x", "150");
  store("y", "90");
  store("bass", "100");
  store("vbass_enable", "0");
  init_module(&module);
  EXPECT_FALSE(IsWindowVisible(main_window));
  const RECT rect = window_rect(main_window);
  EXPECT_EQ(rect.left, 150);
  EXPECT_EQ(rect.top, 90);
  EXPECT_EQ(main_window_state.sliders[1]->position, 112);
  EXPECT_FALSE(ebs_toggle()->on());
  EXPECT_EQ(tone_parameters.vbass_enable.load(), 0);
  EXPECT_TRUE(show_request_handled(main_window, [this] { configure_module(&module); }));
  EXPECT_TRUE(IsWindowVisible(main_window));
  EXPECT_TRUE(stored_soon("gui", "1")) << stored("gui");
}

TEST_F(LifecycleTest, AWindowOffEveryMonitorComesBackOntoTheNearestOne) {
  RECT screen;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
  const struct {
    const char *x, *y;
    LONG left, top;
  } cases[] = {
      {"100", "50", 100, 50},        // on screen: exactly where it was stored
      {"-150", "-200", -150, -200},  // partly visible still counts
      {"-32000", "-32000", screen.left, screen.top},
      {"5000", "40", screen.right - 202, 40},
      {"300", "99999", 300, screen.bottom - 259},
  };
  for (const auto& c : cases) {
    store("x", c.x);
    store("y", c.y);
    init_module(&module);
    const RECT rect = window_rect(main_window);
    EXPECT_EQ(rect.left, c.left) << c.x << "," << c.y;
    EXPECT_EQ(rect.top, c.top) << c.x << "," << c.y;
    quit_module(&module);
  }
}

// Runs in which nobody touches a slider leave the file exactly as they found it,
// whatever it holds: percentages no knob position gives back, values off the
// track, the extremes of the integer range.
TEST_F(LifecycleTest, RunsWithoutAMoveKeepTheFileByteForByte) {
  store("bass_freq", "83");
  store("treb", "-10");
  store("bass", "150");
  store("preamp", "2147483647");
  store("vbass_gain", "-2147483648");
  store("vbass_freq", "1");
  store("vbass_enable", "5");
  run_once();
  EXPECT_EQ(lines(),
            (Lines{"bass_freq=83", "treb=-10", "bass=150", "preamp=2147483647", "vbass_gain=-2147483648",
                   "vbass_freq=1", "vbass_enable=5", "treb_freq=0", "x=0", "y=0"}));
  const std::string first = text();
  for (int run = 2; run <= 4; ++run) {
    run_once();
    EXPECT_EQ(text(), first) << "run " << run;
  }
}

// Dragged to 92 the bass-gain knob stores 82; read back, 82 places it at 91,
// which untouched stores 82 again.
TEST_F(LifecycleTest, AMovedSliderIsStableFromItsFirstSave) {
  init_module(&module);
  const int y = slider_top[1] + 5;
  const int x = slider_left + 92 + knob_width / 2;  // a press there centres the knob at 92
  SendMessageW(main_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(main_window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  ASSERT_EQ(main_window_state.sliders[1]->position, 92);
  quit_module(&module);
  EXPECT_EQ(stored("bass"), "82");
  const std::string saved = text();

  for (int run = 2; run <= 3; ++run) {
    init_module(&module);
    EXPECT_EQ(main_window_state.sliders[1]->position, 91);
    EXPECT_DOUBLE_EQ(tone_parameters.bass.load(), 5.74);  // the stored 82, not the knob's 81
    quit_module(&module);
    EXPECT_EQ(text(), saved) << "run " << run;
  }
}

// Hosts call the module from whatever threads they have. The windows live on a
// thread of the plug-in's own, so a moved slider and a moved window are saved
// and no window is left, however init and quit are spread.
class HostThreadsTest : public LifecycleTest {
 protected:
  // Moves the bass-gain knob to 92 (stored as 82) and the window to (60, 30).
  // Sent from this thread, the messages are handled on the window's own thread,
  // which answers before each call returns, whatever this thread's own loop does.
  void move_things() {
    const int y = slider_top[1] + 5;
    const int x = slider_left + 92 + knob_width / 2;
    SendMessageW(main_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(main_window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    SetWindowPos(main_window, nullptr, 60, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(main_window_state.sliders[1]);
    ASSERT_EQ(main_window_state.sliders[1]->position, 92) << "the window did not answer the click";
  }
  void expect_saved_and_gone(HWND main, HWND about) {
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(about));
    EXPECT_EQ(stored("bass"), "82");
    EXPECT_EQ(stored("x"), "60");
    EXPECT_EQ(stored("y"), "30");
  }
};

TEST_F(HostThreadsTest, QuitFromAnotherThreadWhileTheInitThreadWaitsUnpumped) {
  // The parent belongs to this thread, which then blocks on the quitting thread.
  HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  module.parent_window = parent;
  init_module(&module);
  move_things();
  const HWND main = main_window, about = about_window;
  std::thread([&] { quit_module(&module); }).join();
  expect_saved_and_gone(main, about);
  DestroyWindow(parent);
}

TEST_F(HostThreadsTest, InitThreadEndsBeforeQuit) {
  std::thread([&] { init_module(&module); }).join();
  ASSERT_TRUE(IsWindow(main_window));
  move_things();
  const HWND main = main_window, about = about_window;
  quit_module(&module);
  expect_saved_and_gone(main, about);
}

TEST_F(HostThreadsTest, SecondInitShowsTheSameWindowAndQuitLeavesNone) {
  init_module(&module);
  const HWND main = main_window, about = about_window;
  ShowWindow(main_window, SW_HIDE);
  EXPECT_TRUE(show_request_handled(main, [this] { init_module(&module); }));
  EXPECT_EQ(main_window, main);
  EXPECT_TRUE(IsWindowVisible(main));
  move_things();
  quit_module(&module);
  expect_saved_and_gone(main, about);
}

TEST_F(HostThreadsTest, ConfigureBeforeInitDoesNothing) {
  configure_module(&module);
  EXPECT_EQ(GetFileAttributesA(ini.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written";
  init_module(&module);
  EXPECT_TRUE(IsWindowVisible(main_window));
}
