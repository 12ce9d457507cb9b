/*
 * Checks how mouse messages sent to the main window reach its controls: hover enter, leave and
 * move; press and release going by position; a captured slider taking every message; a background
 * press dragging the window; and coordinates read as unsigned 16-bit. Recorder writes each
 * notification it gets into the shared events list, marked when it was not the hovered control at
 * that moment. RouterTest places two Recorders side by side on the window before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsp/tone_parameters.h"
#include "tests/windows/ui/window_fixture.h"
#include "ui/button.h"
#include "ui/control_list.h"
#include "ui/slider.h"

namespace {
// Shared by every Recorder so one list shows the order across controls; SetUp clears it after
// placing them.
std::vector<std::string> events;

// Logs every notification, and whether it was the hovered control at the time.
class Recorder : public Component {
 public:
  explicit Recorder(const char* name) : name_(name) { width = 20, height = 5; }
  void mouse_down(int, int) override { log("down"); }
  void mouse_up(int, int) override { log("up"); }
  void mouse_move(int, int, unsigned) override { log("move"); }
  void mouse_enter(unsigned) override { log("enter"); }
  void mouse_leave(unsigned) override { log("leave"); }

 private:
  void log(const char* what) {
    // The hover check runs at the moment of the call, so "a.enter" proves hover was set before
    // enter, and an unmarked leave proves it was cleared only afterwards.
    events.push_back(name_ + "." + what + (main_window_state.hover_control == this ? "" : " (not hovered)"));
  }
  std::string name_;
};

using Events = std::vector<std::string>;
}  // namespace

class RouterTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Two adjacent controls on the title strip: a at x 61..80, b at 81..100, y 13..17.
    a = new Recorder("a");
    b = new Recorder("b");
    a->set_position(60, 12);
    b->set_position(80, 12);
    main_window_state.control_list->add(a);
    main_window_state.control_list->add(b);
    // Cleared last, so each test's expectations list only what its own messages cause.
    events.clear();
  }
  Recorder* a = nullptr;
  Recorder* b = nullptr;
};

TEST_F(RouterTest, EnterLeaveAndMoveInTheirOrder) {
  // The first move onto a control gives only enter; move starts with the second.
  move(70, 15);
  EXPECT_EQ(events, Events{"a.enter"});
  move(71, 15);
  EXPECT_EQ(events, (Events{"a.enter", "a.move"}));
  events.clear();
  move(81, 15);  // straight onto the neighbour
  EXPECT_EQ(events, (Events{"a.leave", "b.enter"}));
  events.clear();
  // The first move onto empty space sends leave; the second sends nothing, because hover is
  // already cleared.
  move(140, 15);  // onto the background
  move(141, 15);
  EXPECT_EQ(events, (Events{"b.leave"})) << "left while still hovered, then forgotten";
  EXPECT_EQ(main_window_state.hover_control, nullptr);
  events.clear();
  // Its position point (60, 12) lies just outside its area, which starts at (61, 13).
  move(80, 12);  // a's own corner lies outside it
  EXPECT_TRUE(events.empty());
}

TEST_F(RouterTest, PressAndReleaseGoToTheControlUnderThePointer) {
  press(70, 15);
  // The release goes to b, under the pointer, not to a, which took the press.
  release(90, 15);
  EXPECT_EQ(events, (Events{"a.down (not hovered)", "b.up (not hovered)"}));
  EXPECT_EQ(main_window_state.hover_control, nullptr) << "a press does not hover";
}

TEST_F(RouterTest, AGrabbedSliderKeepsEverything) {
  Slider& slider = *main_window_state.sliders[0];
  press(62 + slider.position + 3, 45);
  ASSERT_EQ(main_window_state.capture_slider, &slider);
  const int position = slider.position;
  SetCursorPos(window_x + 70, window_y + 15);
  move(70, 15);  // over a: neither entered nor moved
  release(70, 15);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(main_window_state.capture_slider, nullptr);
  EXPECT_EQ(main_window_state.hover_control, nullptr);
  // The knob follows the pointer's offset: with position 10, the press is at x 75, and moving to
  // 70 leaves position 5.
  EXPECT_EQ(slider.position, position + 70 - (62 + position + 3)) << "the slider took the move";
}

TEST_F(RouterTest, PressOnTheBackgroundDragsTheWindow) {
  press(100, 5);
  EXPECT_TRUE(main_window_state.dragging_window);
  EXPECT_EQ(GetCapture(), window.handle());
  SetCursorPos(500, 300);
  move(3, 3);
  RECT rect;
  GetWindowRect(window.handle(), &rect);
  // The window follows the real cursor less the press point: screen 500 - 100 = 400 and 300 - 5 =
  // 295; the message's own (3, 3) plays no part.
  EXPECT_EQ(rect.left, 400);
  EXPECT_EQ(rect.top, 295);
  EXPECT_EQ(rect.right - rect.left, 202);
  EXPECT_EQ(rect.bottom - rect.top, 259);
  release(3, 3);
  EXPECT_FALSE(main_window_state.dragging_window);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(events.empty());

  // A drag released before any movement leaves the window where it was.
  press(100, 5);
  // Press and release with no move between them leave the window where it was.
  release(100, 5);
  GetWindowRect(window.handle(), &rect);
  EXPECT_EQ(rect.left, 400);
  EXPECT_EQ(rect.top, 295);
}

TEST_F(RouterTest, CoordinatesAreUnsigned16Bit) {
  // A pointer left of the window during a capture arrives as 65535; nothing sits there.
  SendMessageW(window.handle(), WM_MOUSEMOVE, 0, MAKELPARAM(-1, 15));
  // Both coordinates arrive as 65535, beyond every control, so the press starts a background drag
  // anchored at that point.
  SendMessageW(window.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-1, -1));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(main_window_state.drag_anchor_x, 65535);
  EXPECT_EQ(main_window_state.drag_anchor_y, 65535);
  // Ends the drag begun by the press.
  release(0, 0);
}
