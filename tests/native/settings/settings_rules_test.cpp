#include "settings/settings_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace {
std::string path_for(const std::string& module_file_name, int path_size = 260) {
  char path[260];
  std::fill(path, path + sizeof path, 'x');
  if (!make_settings_path(path, path_size, module_file_name.c_str())) return "(none: " + std::string(path) + ")";
  return path;
}
}  // namespace

TEST(SettingsPath, CutsAtTheLastBackslash) {
  const struct {
    const char* module_file_name;
    const char* path;
  } cases[] = {
      {"D:\\Host\\Plugins\\effect.dll", "D:\\Host\\Plugins\\plugin.ini"},
      {"effect.dll", "\\plugin.ini"},
      {"", "\\plugin.ini"},
      // A backslash only at the very start does not count: the name is cut to nothing.
      {"\\effect.dll", "\\plugin.ini"},
      {"C:\\effect.dll", "C:\\plugin.ini"},
      {"\\\\server\\share\\a\\effect.dll", "\\\\server\\share\\a\\plugin.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(path_for(c.module_file_name), c.path) << c.module_file_name;
}

TEST(SettingsPath, ADirectoryTooLongForTheBufferGivesNoPath) {
  // 248 characters of directory plus "\plugin.ini" and its NUL fill 260 bytes exactly.
  const std::string fits(248, 'd');
  EXPECT_EQ(path_for(fits + "\\effect.dll"), fits + "\\plugin.ini");
  EXPECT_EQ(path_for(fits + "d\\effect.dll"), "(none: )");
  EXPECT_EQ(path_for(std::string(5000, 'd') + "\\effect.dll"), "(none: )");
  // A long file name does not matter once it is cut away.
  EXPECT_EQ(path_for("C:\\" + std::string(600, 'f')), "C:\\plugin.ini");
}

TEST(SettingsPath, ABufferOfNoBytesIsNeverWritten) {
  // Emptied when there is a byte to empty; left alone when there is none.
  for (int size : {0, 1, 13, 14}) {
    SCOPED_TRACE(size);
    char path[16] = "abc";
    const bool fits = make_settings_path(path, size, "C:\\a.dll");
    EXPECT_EQ(fits, size >= 14);  // "C:\plugin.ini" and its NUL
    EXPECT_STREQ(path, fits ? "C:\\plugin.ini" : size == 0 ? "abc" : "");
  }
}

TEST(SettingsConversions, AStoredPercentPlacesTheKnobTruncatedTowardZero) {
  const struct {
    int percent, position;
  } cases[] = {
      {83, 92}, {25, 28}, {0, 0},     {47, 52},    {70, 78},  {17, 19},
      {100, 112}, {82, 91}, {150, 168}, {-10, -11}, {1, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(position_from_percent(c.percent), c.position) << c.percent;
}

TEST(SettingsConversions, AMovedKnobStoresItsPositionsPercentTruncated) {
  const struct {
    int position, percent;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {56, 50}, {91, 81}, {92, 82}, {111, 99}, {112, 100}};
  for (const auto& c : cases) EXPECT_EQ(percent_from_position(c.position), c.percent) << c.position;
}

TEST(SettingsConversions, PositionsBeyondTheIntRangeSaturate) {
  EXPECT_EQ(position_from_percent(INT_MAX), INT_MAX);
  EXPECT_EQ(position_from_percent(INT_MIN), INT_MIN);
  // The largest percentage whose position still fits.
  EXPECT_EQ(position_from_percent(1917396114), 2147483647);
  EXPECT_EQ(position_from_percent(1917396115), INT_MAX);
  EXPECT_EQ(percent_from_position(INT_MAX), 1917396113);
  EXPECT_EQ(percent_from_position(INT_MIN), -1917396114);
}

TEST(SettingsLocation, WhichFileTakesTheWrites) {
  // "held" stands for a file that could not be read at start: it counts as holding our section.
  const struct {
    const char* situation;
    SettingsFilesFound found;
    bool per_user;
  } cases[] = {
      {"a single player, writable folder", {true, true, false, false}, false},
      {"a first start in a writable folder", {true, false, false, false}, false},
      {"Program Files, a standard user", {false, true, false, true}, true},
      {"Program Files, the per-user file already ours", {false, false, true, true}, true},
      {"a portable install beside an installed one", {true, true, true, false}, false},
      {"a writable folder without our section, the per-user file ours", {true, false, true, false}, true},
      {"Program Files, administrator, the per-user file ours", {true, true, true, true}, true},
      {"Program Files, administrator, the per-user file not yet ours", {true, true, false, true}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(per_user_file_in_use(c.found), c.per_user) << c.situation;
}
