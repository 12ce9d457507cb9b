// A shown main window at a known screen place, with private settings.
#pragma once
#include <gtest/gtest.h>

#include "tests/windows/settings/settings_fixture.h"
#include "ui/window_model.h"

class MainWindowTest : public ::testing::Test {
 protected:
  static constexpr int window_x = 300;
  static constexpr int window_y = 200;

  void SetUp() override {
    ASSERT_TRUE(window.handle());
    SetWindowPos(window.handle(), nullptr, window_x, window_y, 0, 0, SWP_NOSIZE);
    ShowWindow(window.handle(), SW_SHOW);
    drop_pointer_messages();
  }
  void TearDown() override {
    if (GetCapture()) ReleaseCapture();
    drop_pointer_messages();
  }

  // Moving the real pointer queues real movement messages; the tests send their
  // own, so the queued ones are thrown away rather than routed twice.
  static void drop_pointer_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
  }

  LRESULT send(UINT message, int x, int y, WPARAM keys = 0) {
    return SendMessageW(window.handle(), message, keys, MAKELPARAM(x, y));
  }
  void press(int x, int y) { send(WM_LBUTTONDOWN, x, y, MK_LBUTTON); }
  void release(int x, int y) { send(WM_LBUTTONUP, x, y); }
  void move(int x, int y) { send(WM_MOUSEMOVE, x, y); }
  // Puts the real pointer at client (x, y), then routes a movement there.
  void move_pointer(int x, int y) {
    SetCursorPos(window_x + x, window_y + y);
    send(WM_MOUSEMOVE, x, y, MK_LBUTTON);
  }

  bool invalidated() {
    RECT update;
    return GetUpdateRect(window.handle(), &update, FALSE) != 0;
  }
  void validate() { ValidateRect(window.handle(), nullptr); }

  TempSettings settings;
  TestMainWindow window;
};
