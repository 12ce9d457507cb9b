/*
 * Tests the about window, built from template 121 with about_window_proc on top of the main-window
 * fixture. It starts hidden at its image's 147 x 171 size and paints that image onto
 * about_surface. The next mouse press of any button, or a fresh key press, hides it and releases
 * capture. SetUp checks that creation records the window in about_window, and TearDown checks that
 * destruction frees about_image and about_surface before the main window is torn down.
 */
#include "ui/about_window.h"

#include <gtest/gtest.h>

#include "tests/windows/ui/window_fixture.h"
#include "ui/button.h"
#include "ui/slider.h"

class AboutWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    about =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(121), nullptr, about_window_proc, 0);
    ASSERT_TRUE(about);
    ASSERT_EQ(about_window, about);
  }
  void TearDown() override {
    DestroyWindow(about);
    // A leaked image or surface shows up here as a non-null global once the window is destroyed.
    EXPECT_EQ(about_image, nullptr);
    EXPECT_EQ(about_surface, nullptr);
    MainWindowTest::TearDown();
  }
  // Delivers what is queued, as the host's message loop would, until the about
  // window is hidden; the bound only matters when it never is.
  void pump_until_hidden() {
    const DWORD start = GetTickCount();
    // The unsigned subtraction still gives the elapsed milliseconds when GetTickCount wraps.
    while (GetTickCount() - start < 120000 && IsWindowVisible(about)) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      // Waits up to 100 ms or until new input arrives, so the loop neither spins nor stalls on the
      // input that SendInput queues.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
  }
  HWND about = nullptr;
};

TEST_F(AboutWindowTest, CreatedHiddenAtTheImageSizeAndPaintsTheImage) {
  EXPECT_FALSE(IsWindowVisible(about));
  RECT rect;
  GetWindowRect(about, &rect);
  EXPECT_EQ(rect.right - rect.left, 147);
  EXPECT_EQ(rect.bottom - rect.top, 171);
  ASSERT_TRUE(about_image && about_surface);
  ShowWindow(about, SW_SHOW);
  RedrawWindow(about, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Samples corners, edge midpoints and the centre: 85 and 73 are half of 171 and 147, and 170 and
  // 146 are the last row and column. The surface is indexed by its stride, the image by its width
  // of 147.
  for (int y : {0, 85, 170}) {
    for (int x : {0, 73, 146}) {
      EXPECT_EQ(about_surface->pixels()[y * about_surface->row_stride() + x],
                about_image->pixels()[y * 147 + x])
          << x << "," << y;
    }
  }
}

TEST_F(AboutWindowTest, TheNextPressAnywhereHidesIt) {
  // (12, 12) is on the main window's About button; showing the about window also gives it the
  // capture.
  press(12, 12);  // the about button
  release(12, 12);
  ASSERT_TRUE(IsWindowVisible(about));
  ASSERT_EQ(GetCapture(), about);

  // A real press over a slider's track of the main window goes to the about window.
  Slider& bass_freq = *main_window_state.sliders[0];
  const int position = bass_freq.position;
  // (70, 44) lies inside the Bass Freq track, which spans (62, 40) to (189, 49), so without the
  // capture this press would move the slider.
  SetCursorPos(window_x + 70, window_y + 44);
  drop_pointer_messages();
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // SendInput goes through the real input queue, so the press is routed by the capture, unlike a
  // message sent straight to one window.
  SendInput(2, input, sizeof(INPUT));
  pump_until_hidden();
  EXPECT_FALSE(IsWindowVisible(about));
  EXPECT_EQ(bass_freq.position, position) << "the press must not reach the slider";
  EXPECT_EQ(main_window_state.capture_slider, nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(AboutWindowTest, RightAndMiddlePressesHideItToo) {
  // Each pass shows the window and captures again, because the previous press hid it and released
  // the capture.
  for (UINT message : {WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_LBUTTONDOWN}) {
    ShowWindow(about, SW_SHOW);
    SetCapture(about);
    SendMessageW(about, message, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(IsWindowVisible(about)) << message;
    EXPECT_EQ(GetCapture(), nullptr) << message;
    EXPECT_TRUE(IsWindow(about)) << "hidden, never destroyed";
  }
}

TEST_F(AboutWindowTest, AKeyHidesItButNotTheKeyHeldFromThePressThatOpenedIt) {
  ShowWindow(about, SW_SHOW);
  // Bit 30 of lParam marks the key as already down before this message, so it is a repeat of the
  // Space that pressed About and is ignored; the 'A' below has bit 30 clear and counts as a new
  // press.
  SendMessageW(about, WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));  // Space still held from the About button
  EXPECT_TRUE(IsWindowVisible(about));
  SendMessageW(about, WM_KEYDOWN, 'A', 1);
  EXPECT_FALSE(IsWindowVisible(about));
}
