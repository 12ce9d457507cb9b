/*
 * Chooses a whole drawing scale for the UI from a chain of sources: the host's options first, then
 * the X resources, then 1. Each source answers 0 when it has nothing usable, which passes the
 * choice on to the next. The final value is rounded and clamped, so a host's fractional or extreme
 * factor still yields a usable integer scale.
 */
#include "lv2ui/ui_scale.h"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// Walks the null-terminated feature array, where a null array counts as empty, and returns the
// data of the first feature whose URI matches, or null.
const void* feature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i) {
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  }
  return nullptr;
}

// The host's scale factor, or 0 where it gives none.
double host_scale(const LV2_Feature* const* features) {
  const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
  // Without the URID map the option keys cannot be compared, so both features are needed.
  if (!map || !options) {
    return 0;
  }
  const LV2_URID scale_key = map->map(map->handle, LV2_UI__scaleFactor);
  const LV2_URID float_type = map->map(map->handle, LV2_ATOM__Float);
  // The options list ends at an entry whose key is 0; only a float-typed entry of float size is
  // read, and the first match wins.
  for (const LV2_Options_Option* o = options; o->key; ++o) {
    if (o->key == scale_key && o->type == float_type && o->size == sizeof(float) && o->value) {
      return *static_cast<const float*>(o->value);
    }
  }
  return 0;
}

// The server's Xft.dpi over 96, or 0: read from the resources Xlib fetched
// when it connected, so no request is made.
double desktop_scale(Display* display) {
  const char* resources = display ? XResourceManagerString(display) : nullptr;
  // Each line must start exactly with the resource name. For example, "Xft.dpi: 144" gives 1.5,
  // which ui_scale rounds to 2.
  for (const char* line = resources; line && *line;) {
    if (std::strncmp(line, "Xft.dpi:", 8) == 0) {
      const double dpi = std::strtod(line + 8, nullptr);
      return dpi > 0 ? dpi / 96 : 0;
    }
    const char* next = std::strchr(line, '\n');
    line = next ? next + 1 : nullptr;
  }
  return 0;
}
}  // namespace

int ui_scale(const LV2_Feature* const* features, Display* display) {
  double scale = host_scale(features);
  // The test !(scale > 0) also passes over NaN and negative factors, not only 0.
  if (!(scale > 0)) scale = desktop_scale(display);
  if (!(scale > 0)) scale = 1;
  // For example, 1.4 gives 1, 2.6 gives 3, and 4.0 is first held to 3. A host's 0.4 rounds to 0
  // and is raised to 1.
  const long whole = std::lround(std::fmin(scale, 3.0));
  return whole < 1 ? 1 : static_cast<int>(whole);
}
