#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include "dsp/tone_parameters.h"
#include "tests/windows/settings/settings_fixture.h"
#include "ui/main_window.h"

namespace {
using Lines = std::vector<std::string>;

// Sliders nobody moved store the percentages they read: here the defaults.
const Lines first_run_lines = {
    "bass=25",       "treb=47",       "preamp=70",      "bass_freq=83", "treb_freq=0",
    "vbass_freq=17", "vbass_gain=47", "vbass_enable=1", "x=0",          "y=0",
};
}  // namespace

TEST(SettingsFile, MissingFileOrKeyGivesTheDefault) {
  TempSettings settings;
  EXPECT_EQ(read_setting("bass", 25), 25);
  EXPECT_EQ(read_setting("gui", 1), 1);
  EXPECT_FALSE(settings.exists()) << "reading must not create the file";
  settings.write_text("[dsp_tesmar]\r\nbass=7\r\n");
  EXPECT_EQ(read_setting("bass", 25), 7);
  EXPECT_EQ(read_setting("treb", 47), 47);
}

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

TEST(SettingsFile, FirstRunWritesTheTenKeysInOrderAndNoGui) {
  TempSettings settings;
  {
    TestMainWindow window;
    ASSERT_TRUE(window.handle());
    EXPECT_FALSE(settings.exists()) << "creation only reads";
  }
  EXPECT_EQ(settings.section_lines(), first_run_lines);
}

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
  const Lines lines = settings.section_lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "bass=2147483647");
  EXPECT_EQ(lines[1], "treb=-2147483648");
}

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
