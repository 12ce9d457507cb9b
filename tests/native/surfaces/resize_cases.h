// What resize does to a surface's size, the same for every kind of surface:
// one table, run against the memory surface here and the DIB surface on Windows.
#pragma once
#include <gtest/gtest.h>

struct ResizeCase {
  const char* what;
  int width, height;        // at construction
  int new_width, new_height;
  bool changed;             // resize's result
  int width_after, height_after;
  bool pixels_after;
};

inline const ResizeCase resize_cases[] = {
    {"the same size", 7, 3, 7, 3, false, 7, 3, true},
    {"no width: no picture at all", 10, 10, 0, 5, true, 0, 0, false},
    {"no height", 10, 10, 5, 0, true, 0, 0, false},
    {"a negative width", 10, 10, -3, 10, true, 0, 0, false},
    {"nothing to nothing", 0, 0, 0, 0, false, 0, 0, false},
    {"nothing to a picture", 0, 5, 3, 3, true, 3, 3, true},
    {"smaller", 100, 100, 50, 60, true, 50, 60, true},
    {"larger", 10, 10, 20, 10, true, 20, 10, true},
};

template <class Surface>
void check_resize_cases() {
  for (const ResizeCase& c : resize_cases) {
    SCOPED_TRACE(c.what);
    Surface surface(c.width, c.height);
    EXPECT_EQ(surface.resize(c.new_width, c.new_height), c.changed);
    EXPECT_EQ(surface.width(), c.width_after);
    EXPECT_EQ(surface.height(), c.height_after);
    EXPECT_EQ(surface.pixels() != nullptr, c.pixels_after);
  }
}
