/*
 * Tests how settings are read, written and saved in one INI section, directly through
 * read_setting, write_setting and save_setting, and through TestMainWindow, whose creation reads
 * the sliders' values and whose destruction saves them. TempSettings supplies the file for each
 * test. Holding that file with an exclusive handle makes reads and writes fail, and LetGoLater
 * releases it from another thread after a delay, to check waiting, retries and fallback.
 * ReportedLines swaps the settings report hook for a list, so a test can count how often a message
 * appeared. It must be built before the calls whose reports it counts.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include "dsp/tone_parameters.h"
#include "settings/settings_report.h"
#include "tests/windows/settings/settings_fixture.h"
#include "ui/main_window.h"

namespace {
using Lines = std::vector<std::string>;

// Sliders nobody moved store the percentages they read: here the defaults.
const Lines first_run_lines = {
    "bass=25",       "treb=47",       "preamp=70",      "bass_freq=83", "treb_freq=0",
    "vbass_freq=17", "vbass_gain=47", "vbass_enable=1", "x=0",          "y=0",
};

// The lines the settings report while it lives, instead of the debug output.
class ReportedLines {
 public:
  // Keeps the current hook so it can be put back, and empties the shared list so counts start at
  // zero. The lambda captures nothing so it converts to a plain function pointer, which is why the
  // list lives in a function-local static rather than in a member.
  ReportedLines() : previous_(settings_report_line) {
    lines().clear();
    settings_report_line = [](const wchar_t* line) { lines().push_back(line); };
  }
  // Reports made after this object ends go back to whatever sink was installed before it.
  ~ReportedLines() { settings_report_line = previous_; }
  static std::vector<std::wstring>& lines() {
    static std::vector<std::wstring> told;
    return told;
  }
  // How many lines hold text.
  static int saying(const wchar_t* text) {
    // Counts lines, not occurrences: a line that holds the text twice still adds one.
    int n = 0;
    for (const std::wstring& line : lines()) n += line.find(text) != std::wstring::npos;
    return n;
  }

 private:
  // The hook that was installed before this object, restored by the destructor.
  void (*previous_)(const wchar_t*);
};

// Lets go of a held file from another thread after a moment.
struct LetGoLater {
  // Closed by let_go_later. The caller must not close it too.
  HANDLE file;
  // Delay before closing, in milliseconds.
  DWORD after_ms;
};
// The context is read on the new thread, so every caller waits for the thread to end before its
// LetGoLater goes out of scope.
DWORD WINAPI let_go_later(void* context) {
  const LetGoLater* later = static_cast<const LetGoLater*>(context);
  Sleep(later->after_ms);
  CloseHandle(later->file);
  return 0;
}

// Replaces only the first match. When from is absent, the text comes back unchanged.
std::string with_line(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
}  // namespace

// A missing file and a missing key in an existing file both give the caller's default, and reading
// must not create the file.
TEST(SettingsFile, MissingFileOrKeyGivesTheDefault) {
  TempSettings settings;
  EXPECT_EQ(read_setting("bass", 25), 25);
  EXPECT_EQ(read_setting("gui", 1), 1);
  EXPECT_FALSE(settings.exists()) << "reading must not create the file";
  settings.write_text("[dsp_tesmar]\r\nbass=7\r\n");
  EXPECT_EQ(read_setting("bass", 25), 7);
  EXPECT_EQ(read_setting("treb", 47), 47);
}

// Only the plug-in's own section is rewritten. New keys follow the existing bass in write order,
// and both int extremes go out and come back as decimal text.
TEST(SettingsFile, ValuesAreDecimalTextAndOtherSectionsStay) {
  TempSettings settings;
  settings.write_text("[player]\r\nvolume=abc\r\n[dsp_tesmar]\r\nbass=10\r\n[other]\r\nbass=3\r\n");
  write_setting("bass", -10);
  write_setting("x", 2147483647);
  write_setting("y", -2147483647 - 1);
  EXPECT_EQ(settings.section_lines(), (Lines{"bass=-10", "x=2147483647", "y=-2147483648"}));
  EXPECT_EQ(settings.lines_of("player"), Lines{"volume=abc"});
  EXPECT_EQ(settings.lines_of("other"), Lines{"bass=3"});
  EXPECT_EQ(read_setting("bass", 25), -10);
  EXPECT_EQ(read_setting("y", 0), -2147483647 - 1);
}

// Emptying the first character makes the path unusable. It is put back before the check so the
// later calls see a usable path again.
TEST(SettingsFile, NoUsablePathReadsDefaultsAndWritesNothing) {
  TempSettings settings;
  settings.write_text("[dsp_tesmar]\r\nbass=7\r\n");
  const wchar_t saved = settings_path[0];
  settings_path[0] = L'\0';  // what an overlong directory leaves
  EXPECT_EQ(read_setting("bass", 25), 25);
  write_setting("bass", 99);
  settings_path[0] = saved;
  EXPECT_EQ(settings.section_lines(), Lines{"bass=7"});
}

// With no file, creating the window only reads. Destruction then writes the ten keys in the listed
// order, and gui is not among them.
TEST(SettingsFile, FirstRunWritesTheTenKeysInOrderAndNoGui) {
  TempSettings settings;
  {
    TestMainWindow window;
    ASSERT_TRUE(window.handle());
    EXPECT_FALSE(settings.exists()) << "creation only reads";
  }
  EXPECT_EQ(settings.section_lines(), first_run_lines);
}

// Out-of-range text is used as it stands. For example, bass=150 gives position 168 and bass 10.5,
// and treb=-10 gives position -11 and treb -0.3. Keys that were present keep their place, and the
// missing ones follow in first-run order.
TEST(SettingsFile, OutOfRangeValuesAreTakenAsTheyStand) {
  TempSettings settings;
  settings.write_text(
      "[dsp_tesmar]\r\nbass=150\r\ntreb=-10\r\nvbass_enable=5\r\npreamp=abc\r\nvbass_gain=100\r\n");
  {
    TestMainWindow window;
    ASSERT_TRUE(window.handle());
    EXPECT_EQ(main_window_state.sliders[1]->position, 168);
    EXPECT_EQ(tone_parameters.bass.load(), 10.5);
    EXPECT_EQ(main_window_state.sliders[3]->position, -11);
    EXPECT_DOUBLE_EQ(tone_parameters.treb.load(), -0.3);
    EXPECT_EQ(tone_parameters.vbass_enable.load(), 5);
    // Not a number: the profile functions read it as 0.
    EXPECT_EQ(main_window_state.sliders[4]->position, 0);
    EXPECT_EQ(tone_parameters.preamp.load(), 0.0);
    EXPECT_EQ(main_window_state.sliders[6]->position, 112);
  }
  // Untouched, each slider stores the very percentage it read.
  EXPECT_EQ(settings.section_lines(),
            (Lines{"bass=150", "treb=-10", "vbass_enable=5", "preamp=0", "vbass_gain=100", "bass_freq=83",
                   "treb_freq=0", "vbass_freq=17", "x=0", "y=0"}));
}

// Positions at INT_MAX and INT_MIN must paint without wrapping. Each knob row of sliders 1 and 3
// is compared pixel by pixel with the background image.
TEST(SettingsFile, SaturatedPositionsNeitherCrashNorWrap) {
  TempSettings settings;
  settings.write_text("[dsp_tesmar]\r\nbass=2147483647\r\ntreb=-2147483648\r\n");
  {
    TestMainWindow window;
    ASSERT_TRUE(window.handle());
    EXPECT_EQ(main_window_state.sliders[1]->position, 2147483647);
    EXPECT_EQ(main_window_state.sliders[3]->position, -2147483647 - 1);
    // Both knobs lie far off the surface: their rows show the background alone.
    SendMessageW(window.handle(), WM_PAINT, 0, 0);
    // Asserted before any pixels are indexed, so a missing buffer fails the test instead of
    // dereferencing null.
    ASSERT_TRUE(back_buffer && back_buffer->pixels() && main_window_state.images.background);
    for (int slider : {1, 3}) {
      for (int y = slider_top[slider]; y < slider_top[slider] + knob_height; ++y) {
        for (int x = 0; x < main_window_width; ++x) {
          ASSERT_EQ(back_buffer->pixels()[y * back_buffer->row_stride() + x],
                    main_window_state.images.background
                        ->pixels()[y * main_window_state.images.background->row_stride() + x])
              << x << "," << y;
        }
      }
    }
  }
  // Still ten keys, with the two extremes written back exactly.
  const Lines lines = settings.section_lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "bass=2147483647");
  EXPECT_EQ(lines[1], "treb=-2147483648");
}

// The per-user file wins for the keys it holds (treb 12), the file beside supplies the rest (bass
// 40), and the default covers what neither has. Writes go only to the per-user file, appended
// after its own keys, and leave its other section alone.
TEST(SettingsFile, PerUserFileTakesEachKeyItHoldsAndEveryWrite) {
  TempSettings beside;
  TempSettings per_user;
  beside.write_text("[dsp_tesmar]\r\nbass=40\r\ntreb=30\r\n");
  per_user.write_text("[other plug-in]\r\nbass=1\r\n[dsp_tesmar]\r\ntreb=12\r\n");
  SettingsLocation location = {};
  MultiByteToWideChar(CP_ACP, 0, beside.file().c_str(), -1, location.beside, settings_path_size);
  MultiByteToWideChar(CP_ACP, 0, per_user.file().c_str(), -1, location.per_user, per_user_settings_path_size);
  use_settings_location(location);
  EXPECT_EQ(read_setting("treb", 47), 12) << "the user's own value";
  EXPECT_EQ(read_setting("bass", 25), 40) << "the administrator's starting value";
  EXPECT_EQ(read_setting("preamp", 70), 70) << "the default";
  EXPECT_TRUE(write_setting("bass", 99));
  EXPECT_EQ(per_user.section_lines(), (Lines{"treb=12", "bass=99"}));
  EXPECT_EQ(per_user.lines_of("other plug-in"), Lines{"bass=1"});
  EXPECT_EQ(beside.section_lines(), (Lines{"bass=40", "treb=30"})) << "the file beside is never written";
  EXPECT_EQ(read_setting("bass", 25), 99);
}

// Share mode 0 refuses the write, so write_setting returns false. After the handle closes, the
// next write succeeds and 8 never appears.
TEST(SettingsFile, ARefusedWriteSaysSo) {
  TempSettings settings;
  settings.write_text("[dsp_tesmar]\r\nbass=7\r\n");
  HANDLE held = CreateFileA(settings.file().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(write_setting("bass", 8));
  CloseHandle(held);
  EXPECT_TRUE(write_setting("bass", 9));
  EXPECT_EQ(settings.section_lines(), Lines{"bass=9"});
}

// save_setting writes a key only when this session's value differs from what it read, or when the
// file lacks the key. Bass 41 differs from 40, so it is written. Treb 30 equals the 30 read, so
// the other program's 12 stands. Preamp is absent, so 70 is written. Once bass 41 is saved it
// counts as read, so saving 41 again leaves the outside 3.
TEST(SettingsFile, ASaveWritesWhatChangedHereAndWhatTheFileLacks) {
  TempSettings settings;
  settings.write_text("[dsp_tesmar]\r\nbass=40\r\ntreb=30\r\n");
  EXPECT_EQ(read_setting("bass", 25), 40);
  EXPECT_EQ(read_setting("treb", 47), 30);
  EXPECT_EQ(read_setting("preamp", 70), 70);
  // Another program changes a key this session only read.
  WritePrivateProfileStringA(settings_section, "treb", "12", settings.file().c_str());
  EXPECT_TRUE(save_setting("bass", 41));
  EXPECT_TRUE(save_setting("treb", 30));
  EXPECT_TRUE(save_setting("preamp", 70));
  EXPECT_EQ(settings.section_lines(), (Lines{"bass=41", "treb=12", "preamp=70"}));
  // What this session saved counts as read: the other program's next change stands too.
  WritePrivateProfileStringA(settings_section, "bass", "3", settings.file().c_str());
  EXPECT_TRUE(save_setting("bass", 41));
  EXPECT_EQ(settings.section_lines(), (Lines{"bass=3", "treb=12", "preamp=70"}));
}

// The first window creates the file. The second changes nothing, so its destruction must leave
// every byte as it was apart from the one outside change.
TEST(SettingsFile, TwoPlayersSharingTheFileKeepEachOthersChanges) {
  TempSettings settings;
  { TestMainWindow first_run; }
  const std::string before = settings.text();
  {
    TestMainWindow player_a;
    ASSERT_TRUE(player_a.handle());
    // Player B sets Bass Freq to 100 and saves while A runs; A changes nothing.
    WritePrivateProfileStringA(settings_section, "bass_freq", "100", settings.file().c_str());
  }
  EXPECT_EQ(settings.text(), with_line(before, "bass_freq=83", "bass_freq=100"))
      << "the rest of the file byte for byte";
}

// The file is held while the window is created, so every read gives the default: bass 25 shows as
// position 28, and x and y read 0. Destruction writes nothing even though the file is free by
// then. Later saves write only a real change: treb 60 is appended, while bass 25 equals what was
// read and the file has the key, so 90 stays.
TEST(SettingsFile, AFileHeldAtStartIsNeverWrittenOverWithDefaults) {
  TempSettings settings;
  settings.write_text(
      "[dsp_tesmar]\r\nbass=90\r\nvbass_enable=0\r\nx=300\r\ny=200\r\n[other]\r\nkey=1\r\n");
  const std::string before = settings.text();
  ReportedLines reported;
  HANDLE held = settings.hold();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  {
    TestMainWindow window;
    ASSERT_TRUE(window.handle());
    EXPECT_EQ(main_window_state.sliders[1]->position, 28) << "the default stands in";
    // What init reads once the windows exist.
    EXPECT_EQ(read_setting("x", 0), 0);
    EXPECT_EQ(read_setting("y", 0), 0);
    CloseHandle(held);  // readable again long before quit
  }
  EXPECT_EQ(settings.text(), before);
  EXPECT_EQ(ReportedLines::saying(L"could not be read"), 1) << "once, not once per key";
  // A key the user changes in such a session is saved, and only that one.
  EXPECT_TRUE(save_setting("treb", 60));
  EXPECT_TRUE(save_setting("bass", 25));
  EXPECT_EQ(settings.section_lines(), (Lines{"bass=90", "vbass_enable=0", "x=300", "y=200", "treb=60"}));
}

// The file is freed 100 ms later. read_setting must wait for it and return the stored 90, not the
// default.
TEST(SettingsFile, AFileHeldForAMomentAtStartIsReadOnceItIsFree) {
  TempSettings settings;
  settings.write_text("[dsp_tesmar]\r\nbass=90\r\n");
  LetGoLater later = {settings.hold(), 100};
  ASSERT_NE(later.file, INVALID_HANDLE_VALUE);
  HANDLE thread = CreateThread(nullptr, 0, let_go_later, &later, 0, nullptr);
  EXPECT_EQ(read_setting("bass", 25), 90);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

// Quit's first save meets the held file. It is retried once the file is released, so the change
// reaches the file and nothing is reported lost.
TEST(SettingsFile, QuitTriesARefusedSaveAgain) {
  TempSettings settings;
  { TestMainWindow first_run; }
  ReportedLines reported;
  LetGoLater later = {};
  HANDLE thread = nullptr;
  {
    TestMainWindow window;
    ASSERT_TRUE(window.handle());
    // Gives quit a changed value to save.
    tone_parameters.vbass_enable.store(0);  // the switch clicked
    later = {settings.hold(), 100};
    ASSERT_NE(later.file, INVALID_HANDLE_VALUE);
    thread = CreateThread(nullptr, 0, let_go_later, &later, 0, nullptr);
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(GetPrivateProfileIntA(settings_section, "vbass_enable", -1, settings.file().c_str()), 0);
  EXPECT_EQ(ReportedLines::saying(L"are lost"), 0);
}

// The handle outlives the window, so every save at quit is refused. The file stays as it was, and
// each message is reported exactly once.
TEST(SettingsFile, WhatQuitCouldNotSaveIsReported) {
  TempSettings settings;
  { TestMainWindow first_run; }
  const std::string before = settings.text();
  ReportedLines reported;
  HANDLE held = INVALID_HANDLE_VALUE;
  {
    TestMainWindow window;
    ASSERT_TRUE(window.handle());
    tone_parameters.vbass_enable.store(0);
    held = settings.hold();
  }
  CloseHandle(held);
  EXPECT_EQ(settings.text(), before);
  EXPECT_EQ(ReportedLines::saying(L"refused a write"), 1);
  EXPECT_EQ(ReportedLines::saying(L"are lost"), 1);
}

// Reads still come from the read-only per-user file. The first save falls back to the file beside
// and writes every value the user has (treb, then bass 50), and the per-user path is then cleared
// so later writes skip it.
TEST(SettingsFile, AnUnwritablePerUserFileFallsBackBesideThePlugIn) {
  TempSettings beside;
  TempSettings per_user;
  per_user.write_text("[dsp_tesmar]\r\nbass=12\r\ntreb=30\r\n");
  per_user.set_read_only(true);
  SettingsLocation location = {};
  lstrcpyW(location.beside, beside.wide_file().c_str());
  lstrcpyW(location.per_user, per_user.wide_file().c_str());
  use_settings_location(location);
  ReportedLines reported;
  EXPECT_EQ(read_setting("bass", 25), 12);
  EXPECT_EQ(read_setting("treb", 47), 30);
  EXPECT_TRUE(save_setting("bass", 50));
  EXPECT_TRUE(save_setting("treb", 30));
  EXPECT_EQ(beside.section_lines(), (Lines{"treb=30", "bass=50"})) << "every value the user has, beside the plug-in";
  EXPECT_EQ(per_user.section_lines(), (Lines{"bass=12", "treb=30"}));
  EXPECT_EQ(ReportedLines::saying(L"go to the file beside"), 1);
  EXPECT_EQ(per_user_settings_path[0], L'\0');
}

// With the only file read-only, each refused save lengthens the retry delay, starting at 1000 ms
// and growing strictly, and the in-memory report appears once. Once the file is writable, the save
// lands, the delay returns to 1000 and recovery is reported once.
TEST(SettingsFile, WithNowhereToWriteTheValuesWaitInMemoryAndTheRetriesBackOff) {
  TempSettings settings;
  settings.write_text("[dsp_tesmar]\r\nbass=12\r\n");
  settings.set_read_only(true);
  ReportedLines reported;
  EXPECT_EQ(read_setting("bass", 25), 12);
  EXPECT_EQ(settings_retry_delay_ms(), 1000u);
  DWORD delays[4];
  for (DWORD& delay : delays) {
    EXPECT_FALSE(save_setting("bass", 50));
    delay = settings_retry_delay_ms();
  }
  EXPECT_EQ(delays[0], 1000u);
  for (int i = 1; i < 4; ++i) EXPECT_GT(delays[i], delays[i - 1]);
  EXPECT_EQ(ReportedLines::saying(L"kept in memory"), 1) << "once however many tries";
  settings.set_read_only(false);
  EXPECT_TRUE(save_setting("bass", 50));
  EXPECT_EQ(settings.section_lines(), Lines{"bass=50"});
  EXPECT_EQ(settings_retry_delay_ms(), 1000u);
  EXPECT_EQ(ReportedLines::saying(L"works again"), 1);
}
