/*
 * Checks how ui_scale turns a host's LV2 scale-factor option into a whole window scale. A local
 * URID map is passed as a feature next to an options list holding one float factor. The test then
 * reads the result for typical, rounding-edge, out-of-range and non-finite factors, for an option
 * of the wrong type, and for no features at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2ui/ui_scale.h"

namespace {
// Each distinct URI gets its position plus one, so 0 is never returned. A repeated URI gets its
// earlier id back, which lets the test and ui_scale map the same URI to the same key.
std::vector<std::string> uris;
LV2_URID map_uri(LV2_URID_Map_Handle, const char* uri) {
  for (size_t i = 0; i < uris.size(); ++i) {
    if (uris[i] == uri) return LV2_URID(i + 1);
  }
  uris.push_back(uri);
  return LV2_URID(uris.size());
}
}  // namespace

// The host's factor, rounded to a whole one and held to 1..3; without a
// usable one (and without a display) the window is drawn at 1.
TEST(UiScale, TheHostsFactorRoundedAndHeldToOneToThree) {
  // 1.4 → 1 and 1.5 → 2 put the rounding point at one half. NaN falls to 1, while infinity is held
  // to 3.
  const struct {
    float factor;
    int scale;
  } cases[] = {{1.0f, 1}, {1.4f, 1}, {1.5f, 2}, {2.0f, 2},  {2.6f, 3}, {3.0f, 3},
               {4.0f, 3}, {0.5f, 1}, {0.0f, 1}, {-2.0f, 1}, {NAN, 1},  {INFINITY, 3}};
  // Handed to ui_scale so it can map the scale-factor and Float URIs itself and compare them with
  // the option's key and type.
  LV2_URID_Map map = {nullptr, map_uri};
  const LV2_Feature map_feature = {LV2_URID__map, &map};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    float value = c.factor;
    // The zero-initialised second entry ends the list, as LV2 options lists are terminated.
    const LV2_Options_Option options[2] = {{LV2_OPTIONS_INSTANCE, 0, map_uri(nullptr, LV2_UI__scaleFactor),
                                            sizeof(float), map_uri(nullptr, LV2_ATOM__Float), &value},
                                           {}};
    const LV2_Feature options_feature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature* features[] = {&map_feature, &options_feature, nullptr};
    EXPECT_EQ(ui_scale(features, nullptr), c.scale);
  }
  // An option of another type is not a factor.
  int whole = 2;
  const LV2_Options_Option other_type[2] = {{LV2_OPTIONS_INSTANCE, 0, map_uri(nullptr, LV2_UI__scaleFactor),
                                             sizeof(int), map_uri(nullptr, LV2_ATOM__Int), &whole},
                                            {}};
  const LV2_Feature options_feature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(other_type)};
  const LV2_Feature* features[] = {&map_feature, &options_feature, nullptr};
  EXPECT_EQ(ui_scale(features, nullptr), 1);
  // With no feature list at all, there is no factor to read.
  EXPECT_EQ(ui_scale(nullptr, nullptr), 1);
}
