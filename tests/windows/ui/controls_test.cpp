/*
 * Drives the slider, button and control-list code through the main-window fixture's simulated
 * presses, moves and releases, or calls it directly for hit tests and the list. Slider tests
 * preset a knob position and put a sentinel in tone_parameters.bass, act, then check the new
 * position, the stored gain, the repaint flag and the capture slider. Button tests count on_click
 * calls or read the toggle's switch. List tests count destructor calls through Counted to check
 * ownership, growth and clearing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "dsp/tone_parameters.h"
#include "tests/windows/ui/window_fixture.h"
#include "ui/button.h"
#include "ui/control_list.h"
#include "ui/ebs_button.h"
#include "ui/slider.h"

namespace {
// Sentinel stored in a parameter before an action so a test can tell whether the action wrote
// anything; bass_for never returns it for 0..100.
constexpr double untouched = -1.0;

// Bass gain: parameter 2, at (62, 68); gain = value / 100 * 7.
Slider& bass_gain() { return *main_window_state.sliders[1]; }
// For example 50 gives 3.5 and 100 gives 7.
double bass_for(int value) { return value / 100.0 * 7.0; }

// Button whose click only counts, so tests can tell a completed click from a cancelled one.
class ClickCounter : public Button {
 public:
  using Button::Button;
  void on_click() override { ++clicks; }
  int clicks = 0;
};

// Component that increments the caller's counter when it is destroyed, so the list tests can count
// how many controls a ControlList deleted.
class Counted : public Component {
 public:
  explicit Counted(int* deleted) : deleted_(deleted) {}
  ~Counted() override { ++*deleted_; }

 private:
  int* deleted_;
};
}  // namespace

using SliderTest = MainWindowTest;

TEST_F(SliderTest, PressOnTheTrackJumpsTheKnob) {
  // Each case pairs a press x with the knob position and percentage it must produce; 76/77 and
  // 174/175 pin both ends of the track, and 118 lands at 49 (43 percent).
  const struct {
    int press_x, position, value;
  } cases[] = {{76, 0, 0}, {77, 8, 7}, {174, 105, 93}, {175, 112, 100}, {118, 49, 43}};
  for (const auto& c : cases) {
    // The knob is parked at the other end so the press hits the track and not the knob, which
    // would only grab it.
    bass_gain().position = c.press_x < 100 ? 100 : 0;  // knob away from the press
    tone_parameters.bass.store(untouched);
    // Clears any pending invalidation, so invalidated() reports only what the press repainted.
    validate();
    press(c.press_x, 72);
    EXPECT_EQ(bass_gain().position, c.position) << c.press_x;
    EXPECT_EQ(tone_parameters.bass.load(), bass_for(c.value)) << c.press_x;
    EXPECT_TRUE(invalidated()) << c.press_x;
    EXPECT_EQ(main_window_state.capture_slider, &bass_gain()) << "a jump keeps the grab";
    EXPECT_EQ(GetCapture(), window.handle());
    // Releasing ends the grab: the capture slider and the window capture are both cleared.
    release(c.press_x, 72);
    EXPECT_EQ(main_window_state.capture_slider, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

// With the knob at 50 it spans x 112..127; a press on either end pixel grabs it, writes no
// parameter and asks for no repaint.
TEST_F(SliderTest, PressOnTheKnobEdgesGrabsWithoutMoving) {
  for (int press_x : {62 + 50, 62 + 50 + 15}) {
    bass_gain().position = 50;
    tone_parameters.bass.store(untouched);
    validate();
    press(press_x, 72);
    EXPECT_EQ(bass_gain().position, 50) << press_x;
    EXPECT_EQ(tone_parameters.bass.load(), untouched) << press_x;
    EXPECT_FALSE(invalidated()) << press_x;
    EXPECT_EQ(main_window_state.capture_slider, &bass_gain());
    release(press_x, 72);
  }
}

TEST_F(SliderTest, DragDropsStepsOutOfTheTrackAndFollowsThePointer) {
  bass_gain().position = 100;
  // The press records last_x, and later moves are measured from it.
  press(62 + 100 + 5, 72);  // on the knob: last_x 167
  tone_parameters.bass.store(untouched);

  // A move that would put the knob past 112, the last position, is ignored entirely: neither the
  // position nor last_x changes, so the next move is still measured from 167.
  move_pointer(167 + 20, 72);  // would be 120: dropped
  EXPECT_EQ(bass_gain().position, 100);
  EXPECT_EQ(bass_gain().last_x, 167);
  EXPECT_EQ(tone_parameters.bass.load(), untouched);

  // From last_x 167 a move of 12 gives 100 + 12 = 112, the last position, stored as 100 percent.
  move_pointer(167 + 12, 72);  // 8 back: 112 fits
  EXPECT_EQ(bass_gain().position, 112);
  EXPECT_EQ(bass_gain().last_x, 179);
  EXPECT_EQ(tone_parameters.bass.load(), bass_for(100));

  // Straight down: the same value again, and a repaint.
  tone_parameters.bass.store(untouched);
  validate();
  move_pointer(179, 140);
  EXPECT_EQ(bass_gain().position, 112);
  EXPECT_EQ(tone_parameters.bass.load(), bass_for(100));
  EXPECT_TRUE(invalidated());

  // The message's own coordinates do not count; the pointer does.
  SetCursorPos(window_x + 179 - 56, window_y + 72);
  // The cursor sits 56 left of last_x 179, so the knob goes from 112 to 56, stored as 50 percent
  // (3.5).
  move(500, 3);
  EXPECT_EQ(bass_gain().position, 56);
  EXPECT_EQ(tone_parameters.bass.load(), bass_for(50));
  release(0, 0);
  EXPECT_EQ(main_window_state.capture_slider, nullptr);
}

TEST_F(SliderTest, AKnobLoadedOutOfRangeComesBackOnlyIntoTheTrack) {
  bass_gain().position = 168;  // a stored 150
  press(62 + 168 + 2, 72);     // on the knob, but the slider's rectangle ends before it
  EXPECT_EQ(main_window_state.capture_slider, nullptr);
  EXPECT_TRUE(main_window_state.dragging_window);
  release(62 + 168 + 2, 72);
  press(180, 72);  // r = 118: to the end
  EXPECT_EQ(bass_gain().position, 112);
  release(180, 72);

  bass_gain().position = -11;  // a stored -10; knob at 51..66
  press(64, 72);               // on the knob: grabbed where it is
  EXPECT_EQ(bass_gain().position, -11);
  move_pointer(64 + 5, 72);  // -6: dropped
  EXPECT_EQ(bass_gain().position, -11);
  // Moves still count from the press at 64, since the dropped move left last_x alone: -11 + 20 = 9
  // is inside the track.
  move_pointer(64 + 20, 72);  // 9: accepted
  EXPECT_EQ(bass_gain().position, 9);
  release(0, 0);
}

// An image of 10 by 9 at (185, 8) is hit for x 186..195 and y 9..17: the left and top edges are
// excluded, the right and bottom ones included.
TEST(ButtonHitTest, LeftAndTopEdgesAreOutside) {
  LICE_MemBitmap image(10, 9);
  Button button(main_window_state, &image, &image);
  button.set_position(185, 8);
  EXPECT_FALSE(button.hit_test(185, 8));
  EXPECT_FALSE(button.hit_test(185, 9));
  EXPECT_FALSE(button.hit_test(186, 8));
  EXPECT_TRUE(button.hit_test(186, 9));
  EXPECT_TRUE(button.hit_test(195, 17));
  EXPECT_FALSE(button.hit_test(196, 17));
  EXPECT_FALSE(button.hit_test(195, 18));
}

// With no image the size stays zero, no point is hit, and draw must leave every pixel of the 20 by
// 20 target as it was filled.
TEST(ButtonHitTest, AMissingImageGivesAButtonNothingCanHit) {
  Button button(main_window_state, nullptr, nullptr);
  button.set_position(10, 10);
  EXPECT_EQ(button.width, 0);
  EXPECT_EQ(button.height, 0);
  EXPECT_FALSE(button.hit_test(10, 10));
  EXPECT_FALSE(button.hit_test(11, 11));
  LICE_MemBitmap target(20, 20);
  for (int i = 0; i < 400; ++i) target.pixels()[i] = 0xFF123456u;
  button.draw(&target);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(target.pixels()[i], 0xFF123456u) << i;
}

using ButtonTest = MainWindowTest;

TEST_F(ButtonTest, AClickNeedsPressAndReleaseWithoutLeaving) {
  LICE_MemBitmap image(10, 9);
  // The control list takes the button and deletes it, so the test never frees it.
  auto* button = new ClickCounter(main_window_state, &image, &image);
  button->set_position(100, 10);  // a free spot of the title strip
  ASSERT_TRUE(main_window_state.control_list->add(button));

  move(105, 15);
  press(105, 15);
  EXPECT_TRUE(button->pressed);
  move(120, 15);  // off: leave clears the press
  EXPECT_FALSE(button->pressed);
  move(105, 15);  // back on: still not pressed
  release(105, 15);
  EXPECT_EQ(button->clicks, 0);

  press(105, 15);
  // A release one pixel off, still inside the button, completes the click.
  release(106, 16);
  EXPECT_EQ(button->clicks, 1);
  EXPECT_FALSE(button->pressed);

  release(105, 15);  // a release without a press only redraws
  EXPECT_EQ(button->clicks, 1);
}

TEST_F(ButtonTest, TheToggleFlipsOnlyWhenReleasedInPlace) {
  auto* toggle = ebs_toggle();
  ASSERT_EQ(toggle->width, 23) << "the skin's toggle images";
  ASSERT_TRUE(toggle->on());
  ASSERT_EQ(tone_parameters.vbass_enable.load(), 1);

  move(15, 190);
  press(15, 190);
  move(100, 190);  // off it: the press is cancelled
  release(100, 190);
  EXPECT_TRUE(toggle->on());
  EXPECT_EQ(tone_parameters.vbass_enable.load(), 1);

  press(15, 190);
  EXPECT_TRUE(toggle->pressed);
  // A release inside the toggle flips it off and writes 0 to vbass_enable.
  release(16, 191);
  EXPECT_FALSE(toggle->on());
  EXPECT_FALSE(toggle->pressed);
  EXPECT_EQ(tone_parameters.vbass_enable.load(), 0);
}

// The toggle shows the processor's switch itself, whoever set it last.
TEST_F(ButtonTest, TheToggleAndTheSwitchNeverDisagree) {
  auto* toggle = ebs_toggle();
  const struct {
    int before;
    bool shown_on;
    int after_click;
  } cases[] = {{5, true, 0}, {-1, true, 0}, {0, false, 1}, {1, true, 0}};
  for (const auto& c : cases) {
    tone_parameters.vbass_enable.store(c.before);
    EXPECT_EQ(toggle->on(), c.shown_on) << c.before;
    press(15, 190);
    release(15, 190);
    EXPECT_EQ(tone_parameters.vbass_enable.load(), c.after_click) << c.before;
    EXPECT_EQ(toggle->on(), c.after_click != 0) << c.before;
  }
}

TEST(ControlListTest, GrowsLinearlyAndOwnsItsControls) {
  int deleted = 0;
  {
    // Starts with room for 1024; the 1025th add grows it to 2048, and clear deletes every control
    // and goes back to 1024.
    ControlList list(1024);
    EXPECT_EQ(list.capacity(), 1024);
    for (int i = 0; i < 1024; ++i) ASSERT_TRUE(list.add(new Counted(&deleted)));
    EXPECT_EQ(list.capacity(), 1024);
    Component* last = new Counted(&deleted);
    ASSERT_TRUE(list.add(last));
    EXPECT_EQ(list.capacity(), 2048);
    EXPECT_EQ(list.count(), 1025);
    EXPECT_EQ(list.get(1024), last);
    // Indices outside 0..count-1 give null.
    EXPECT_EQ(list.get(1025), nullptr);
    EXPECT_EQ(list.get(-1), nullptr);

    list.clear();
    EXPECT_EQ(deleted, 1025);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.capacity(), 1024);
    EXPECT_EQ(list.get(0), nullptr);
    ASSERT_TRUE(list.add(new Counted(&deleted)));  // usable again
  }
  EXPECT_EQ(deleted, 1026) << "destroying the list deletes what it holds";
}

TEST(ControlListTest, AFailedGrowthLeavesTheListAsItWas) {
  int deleted = 0;
  ControlList list(0);  // can never grow
  std::unique_ptr<Counted> control(new Counted(&deleted));
  // A failed add takes no ownership: the unique_ptr still holds the control and deletes it when
  // the test ends.
  EXPECT_FALSE(list.add(control.get()));
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.capacity(), 0);
  EXPECT_EQ(deleted, 0);
}

// Two threads adding at once, each add growing the array: with its lock the
// list keeps every control, once.
TEST(ControlListTest, ALockedListTakesAddsFromTwoThreads) {
  constexpr int per_thread = 2000;
  int deleted = 0;
  {
    // The second argument turns on the lock; starting from a capacity of 1, the list must grow
    // while the other thread is adding.
    ControlList list(1, true);
    auto add_many = [&list, &deleted] {
      for (int i = 0; i < per_thread; ++i) ASSERT_TRUE(list.add(new Counted(&deleted)));
    };
    std::thread other(add_many);
    add_many();
    other.join();
    ASSERT_EQ(list.count(), 2 * per_thread);
    std::set<Component*> distinct;
    // A set of the pointers catches a control stored twice or a slot left null by a lost add.
    for (int i = 0; i < list.count(); ++i) distinct.insert(list.get(i));
    EXPECT_EQ(distinct.size(), static_cast<size_t>(2 * per_thread));
    EXPECT_EQ(distinct.count(nullptr), 0u);
  }
  EXPECT_EQ(deleted, 2 * per_thread);
}
