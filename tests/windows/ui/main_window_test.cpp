/*
 * Checks the main window that the fixture builds without a settings file: the default slider
 * positions and the tone parameters mapped from them, the buttons' places and image sizes, and the
 * client size. Further tests paint the window and compare the back buffer and the screen with the
 * source images. Others close it through the system menu and through the close box. The last
 * changes the density to 192 and back, checking both the doubled picture and where presses land.
 */
#include <gtest/gtest.h>

#include "dsp/tone_parameters.h"
#include "tests/windows/ui/window_fixture.h"
#include "ui/button.h"
#include "ui/ebs_button.h"
#include "ui/main_window.h"
#include "ui/slider.h"

namespace {
// Reads one 32-bit pixel, stepping rows by the surface's row stride rather than its width.
uint32_t pixel(LICE_IBitmap* surface, int x, int y) {
  return surface->pixels()[y * surface->row_stride() + x];
}

// A GDI colour as the surfaces store it, opaque.
uint32_t from_colorref(COLORREF c) {
  // Packs the colour as 0xAARRGGBB with full alpha, so a GetPixel result can be compared with a
  // surface pixel.
  return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}
}  // namespace

using MainWindowCreation = MainWindowTest;

TEST_F(MainWindowCreation, WithoutASettingsFileTheDefaultsApply) {
  // Default knob positions in parameter order; bass gain's default of 25 percent is position 28.
  const int positions[slider_count] = {92, 28, 0, 52, 78, 19, 52};
  for (int i = 0; i < slider_count; ++i) {
    // The first seven controls are the sliders for parameters 1 to 7, each 127 by 10 at
    // slider_left.
    ASSERT_EQ(main_window_state.control_list->get(i), main_window_state.sliders[i]);
    EXPECT_EQ(main_window_state.sliders[i]->parameter, i + 1);
    EXPECT_EQ(main_window_state.sliders[i]->position, positions[i]) << i;
    EXPECT_EQ(main_window_state.sliders[i]->x, slider_left);
    EXPECT_EQ(main_window_state.sliders[i]->y, slider_top[i]);
    EXPECT_EQ(main_window_state.sliders[i]->width, 127);
    EXPECT_EQ(main_window_state.sliders[i]->height, 10);
  }
  // The stored percentages themselves are mapped, not the positions.
  EXPECT_DOUBLE_EQ(tone_parameters.bass_freq.load(), 0.008997);
  // Bass gain: 25 / 100 * 7 = 1.75.
  EXPECT_DOUBLE_EQ(tone_parameters.bass.load(), 1.75);
  EXPECT_DOUBLE_EQ(tone_parameters.treb_freq.load(), 0.183077);
  EXPECT_DOUBLE_EQ(tone_parameters.treb.load(), 1.41);
  EXPECT_DOUBLE_EQ(tone_parameters.preamp.load(), 1.4);
  EXPECT_DOUBLE_EQ(tone_parameters.vbass_freq.load(), 46.8);
  EXPECT_DOUBLE_EQ(tone_parameters.vbass_gain.load(), 0.94);
  EXPECT_EQ(tone_parameters.vbass_enable.load(), 1);

  ASSERT_EQ(main_window_state.control_list->count(), 11);
  // The images' own sizes must be those the layout gives the buttons.
  const ControlBox buttons[4] = {close_box, about_box, toggle_box, donate_box};
  for (int i = 0; i < 4; ++i) {
    // Controls 7 to 10 are the close, about, toggle and donate buttons, each placed and sized like
    // its layout box.
    Component* c = main_window_state.control_list->get(7 + i);
    EXPECT_EQ(c->x, buttons[i].left) << i;
    EXPECT_EQ(c->y, buttons[i].top) << i;
    EXPECT_EQ(c->width, buttons[i].width) << i;
    EXPECT_EQ(c->height, buttons[i].height) << i;
  }
  EXPECT_NE(dynamic_cast<CloseButton*>(main_window_state.control_list->get(7)), nullptr);
  EXPECT_NE(dynamic_cast<AboutButton*>(main_window_state.control_list->get(8)), nullptr);
  EXPECT_TRUE(ebs_toggle()->on());
  EXPECT_NE(dynamic_cast<DonateButton*>(main_window_state.control_list->get(10)), nullptr);

  RECT client;
  GetClientRect(window.handle(), &client);
  EXPECT_EQ(client.right, main_window_width);
  EXPECT_EQ(client.bottom, main_window_height);
}

TEST_F(MainWindowCreation, PaintingComposesBackgroundThenControls) {
  ASSERT_TRUE(main_window_state.images.background && main_window_state.images.knob &&
              main_window_state.images.close && main_window_state.images.ebs_on &&
              main_window_state.images.ebs_pressed);
  auto* toggle = ebs_toggle();
  // While pressed, the toggle must draw its pressed image.
  toggle->pressed = true;
  main_window_state.sliders[0]->position = 135;  // a stored 121: the knob is cut at the window's edge
  RedrawWindow(window.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

  const struct {
    int x, y;
    LICE_IBitmap* image;
    int image_x, image_y;
  } spots[] = {
      {5, 100, main_window_state.images.background, 5, 100},
      {62 + 52 + 7, 127 + 5, main_window_state.images.knob, 7, 5},  // treble gain's knob
      {199, 42, main_window_state.images.knob, 2, 2},
      {201, 45, main_window_state.images.knob, 4, 5},
      {190, 12, main_window_state.images.close, 5, 4},
      {8 + 11, 183 + 5, main_window_state.images.ebs_pressed, 11, 5},
  };
  HDC screen = GetDC(window.handle());
  // Each spot names a window point and the image pixel it must show; the first slider's knob
  // starts at x 62 + 135 = 197, so (199, 42) and (201, 45) show knob pixels (2, 2) and (4, 5).
  for (const auto& s : spots) {
    const uint32_t expected = pixel(s.image, s.image_x, s.image_y);
    EXPECT_EQ(pixel(back_buffer, s.x, s.y), expected) << s.x << "," << s.y;
    // The same pixel read from the screen checks that the back buffer reached the window.
    EXPECT_EQ(from_colorref(GetPixel(screen, s.x, s.y)), expected) << s.x << "," << s.y;
  }
  ReleaseDC(window.handle(), screen);
}

TEST_F(MainWindowCreation, CloseOnlyHidesAndStoresGui) {
  Component* first = main_window_state.control_list->get(0);
  // SC_CLOSE hides the window but keeps it, its controls and its images; the only setting written
  // is gui=0.
  SendMessageW(window.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindowVisible(window.handle()));
  EXPECT_TRUE(IsWindow(window.handle()));
  EXPECT_EQ(settings.section_lines(), std::vector<std::string>{"gui=0"});
  EXPECT_EQ(main_window_state.control_list->get(0), first);
  EXPECT_TRUE(main_window_state.images.background);
}

TEST_F(MainWindowCreation, TheCloseButtonClosesOnRelease) {
  // The press alone does nothing; the window hides on release.
  press(190, 12);
  EXPECT_TRUE(IsWindowVisible(window.handle()));
  release(190, 12);
  EXPECT_FALSE(IsWindowVisible(window.handle()));
  EXPECT_EQ(settings.section_lines(), std::vector<std::string>{"gui=0"});
}

// Moved to a display of twice the density: the same window, each pixel a 2 x 2
// square, and a press finds the control under it as at 96 pixels an inch.
TEST_F(MainWindowCreation, AtTwiceTheDensityEveryPixelIsASquareAndPressesFindTheirControls) {
  const auto change_dpi = [this](int dpi) {
    // The suggested rectangle is 1 by 1, so a doubled client area shows that the window sizes
    // itself from the new density.
    RECT suggested = {window_x, window_y, window_x + 1, window_y + 1};
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  };
  change_dpi(192);
  RECT client;
  GetClientRect(window.handle(), &client);
  EXPECT_EQ(client.right, 2 * main_window_width);
  EXPECT_EQ(client.bottom, 2 * main_window_height);

  RedrawWindow(window.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC screen = GetDC(window.handle());
  // For every 5th column of every 7th row, both the top-left and the bottom-right pixel of its 2
  // by 2 screen square must equal the back-buffer pixel.
  for (int y = 0; y < main_window_height; y += 7) {
    for (int x = 0; x < main_window_width; x += 5) {
      const uint32_t expected = pixel(back_buffer, x, y);
      ASSERT_EQ(from_colorref(GetPixel(screen, 2 * x, 2 * y)), expected) << x << "," << y;
      ASSERT_EQ(from_colorref(GetPixel(screen, 2 * x + 1, 2 * y + 1)), expected) << x << "," << y;
    }
  }
  ReleaseDC(window.handle(), screen);

  Slider& bass_gain = *main_window_state.sliders[1];
  bass_gain.position = 100;
  // Screen x 237 halves to skin x 118, the press that puts the knob at 49 at normal density.
  press(2 * 118 + 1, 2 * 72);  // the track at skin (118, 72): the knob centres there
  release(2 * 118 + 1, 2 * 72);
  EXPECT_EQ(bass_gain.position, 49);

  // Back at 96 the client area returns to the skin's own size.
  change_dpi(96);
  GetClientRect(window.handle(), &client);
  EXPECT_EQ(client.right, main_window_width);
  EXPECT_EQ(client.bottom, main_window_height);
}
