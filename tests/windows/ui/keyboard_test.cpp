// The main window from the keyboard and the wheel: focus order, the keys that
// move main_window_state.sliders and press buttons, the focus mark, and that every change takes
// the pointer's own path (parameter, stored value, repaint).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dsp/tone_parameters.h"
#include "tests/windows/ui/window_fixture.h"
#include "ui/button.h"
#include "ui/reading_order.h"
#include "ui/keyboard_focus.h"
#include "ui/main_window.h"

namespace {

// Fixture that sends keyboard and wheel input straight to the window procedure, focuses a control
// by tabbing, captures a painted frame, and computes the parameter value a percentage should
// produce.
class KeyboardTest : public MainWindowTest {
 protected:
  // Releases Shift in the thread's key state so a test that ends with it down does not turn the
  // next test's Tab into Shift+Tab.
  void TearDown() override {
    shift(false);
    MainWindowTest::TearDown();
  }
  // lParam 1 is a single press with bit 30 clear, a key that was up before; repeats set bit 30.
  void key(WPARAM vk) { SendMessageW(window.handle(), WM_KEYDOWN, vk, 1); }
  // The thread's own key state, as GetKeyState reads it while a key message is handled.
  static void shift(bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    // 0x80 is the high bit GetKeyState reports for a key that is down.
    state[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(state);
  }
  void wheel(int delta, int x, int y) {
    // The wheel message carries screen coordinates, so the client point is offset by the window's
    // origin; the delta goes in the high word of wParam.
    SendMessageW(window.handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta),
                 MAKELPARAM(window_x + x, window_y + y));
  }
  // Tab until the control has the focus.
  void focus(Component* control) {
    // Bounded by max_controls presses, so a control Tab cannot reach fails the assertion instead
    // of looping forever.
    for (int i = 0; i < max_controls && main_window_state.focused_control != control; ++i) key(VK_TAB);
    ASSERT_EQ(main_window_state.focused_control, control);
  }
  std::vector<uint32_t> painted() {
    // RDW_UPDATENOW paints before returning, so the back buffer holds the new frame when it is
    // copied, row padding included.
    RedrawWindow(window.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const uint32_t* p = back_buffer->pixels();
    return std::vector<uint32_t>(p, p + back_buffer->row_stride() * back_buffer->height());
  }
  // The percentage a control's move sends to the processor.
  static double parameter_for(int number, int percent) {
    // Zero-initialised scratch parameters keep the real ones untouched; the array lists the fields
    // in parameter-number order, 1 for bass_freq to 7 for vbass_gain.
    ToneParameters p{};
    set_tone_parameter(p, number, percent);
    std::atomic<double>* fields[] = {&p.bass_freq, &p.bass,       &p.treb_freq, &p.treb,
                                     &p.preamp,    &p.vbass_freq, &p.vbass_gain};
    return fields[number - 1]->load();
  }
};

TEST_F(KeyboardTest, TabWalksTheControlsInReadingOrderAndWraps) {
  Component* about = find_control_at(main_window_state, about_box.left + 1, about_box.top + 1);
  Component* donate = find_control_at(main_window_state, donate_box.left + 1, donate_box.top + 1);
  Component* close = find_control_at(main_window_state, close_box.left + 1, close_box.top + 1);
  Component* toggle = ebs_toggle();
  // The three title-strip buttons, then the sliders top to bottom, with the toggle between the
  // fifth and the sixth.
  const std::vector<Component*> order = {about,
                                         donate,
                                         close,
                                         main_window_state.sliders[0],
                                         main_window_state.sliders[1],
                                         main_window_state.sliders[2],
                                         main_window_state.sliders[3],
                                         main_window_state.sliders[4],
                                         toggle,
                                         main_window_state.sliders[5],
                                         main_window_state.sliders[6]};
  // Nothing has the focus until the first Tab.
  EXPECT_EQ(main_window_state.focused_control, nullptr);
  for (Component* expected : order) {
    key(VK_TAB);
    EXPECT_EQ(main_window_state.focused_control, expected);
  }
  key(VK_TAB);
  EXPECT_EQ(main_window_state.focused_control, about) << "Tab wraps to the first";
  shift(true);
  key(VK_TAB);
  EXPECT_EQ(main_window_state.focused_control, main_window_state.sliders[6]) << "Shift+Tab wraps to the last";
  // Shift is still down, so this Tab moves back again.
  key(VK_TAB);
  EXPECT_EQ(main_window_state.focused_control, main_window_state.sliders[5]);
  // child_id_of numbers the controls 1 to 11 in this same order.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(child_id_of(main_window_state, order[i]), i + 1);
}

TEST_F(KeyboardTest, SliderKeysTakeThePointersPath) {
  // bass gain, parameter 2, read as 25 (position 28)
  const struct {
    int from;
    WPARAM key;
    int to;
  } cases[] = {
      {25, VK_RIGHT, 26},  {25, VK_UP, 26},    {25, VK_LEFT, 24},    {25, VK_DOWN, 24},
      {25, VK_PRIOR, 35},  {25, VK_NEXT, 15},  {25, VK_HOME, 0},     {25, VK_END, 100},
      {95, VK_PRIOR, 100}, {4, VK_NEXT, 0},    {0, VK_LEFT, 0},      {100, VK_RIGHT, 100},
      {83, VK_LEFT, 82},   {83, VK_RIGHT, 84}, {150, VK_RIGHT, 100}, {150, VK_HOME, 0},
  };
  // Right and Up add one percent, Left and Down take one away, Page Up and Page Down move ten, and
  // Home and End go to 0 and 100; results stay within 0..100, and an out-of-range 150 ends at 100
  // with Right.
  Slider* gain = main_window_state.sliders[1];
  focus(gain);
  for (const auto& c : cases) {
    // load_percent places the knob as a stored percentage would, and set_tone_parameter puts the
    // processor at the same value, so each case starts consistent.
    gain->load_percent(c.from);
    set_tone_parameter(2, c.from);
    validate();
    key(c.key);
    EXPECT_EQ(gain->percent_to_store(), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(slider_value(gain->position), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(tone_parameters.bass.load(), parameter_for(2, c.to)) << c.from << " key " << c.key;
    // At an end the key changes nothing, so a repaint is only demanded when the value moved.
    if (c.from != c.to) {
      EXPECT_TRUE(invalidated()) << c.from << " key " << c.key;
    }
  }
}

TEST_F(KeyboardTest, EveryPercentageHasAStepOfItsOwn) {
  for (int percent = 0; percent <= 100; ++percent) {
    // position_for_value and slider_value round-trip every percentage, so no two percentages share
    // a knob position.
    EXPECT_EQ(slider_value(position_for_value(percent)), percent);
  }
  Slider* freq = main_window_state.sliders[0];
  focus(freq);
  key(VK_HOME);
  // From Home, each of 100 Right presses must raise the stored percentage by exactly one, ending
  // at slider_travel.
  for (int percent = 1; percent <= 100; ++percent) {
    key(VK_RIGHT);
    ASSERT_EQ(freq->percent_to_store(), percent);
  }
  EXPECT_EQ(freq->position, slider_travel);
}

TEST_F(KeyboardTest, SpaceAndEnterPressTheFocusedButtonAndTurnTheSwitch) {
  EBSButton* toggle = ebs_toggle();
  focus(toggle);
  ASSERT_TRUE(toggle->on());
  validate();
  // Space turns the focused toggle off and Enter turns it back on, with the switch and a repaint
  // following as a click would.
  key(VK_SPACE);
  EXPECT_EQ(tone_parameters.vbass_enable.load(), 0);
  EXPECT_TRUE(invalidated());
  key(VK_RETURN);
  EXPECT_EQ(tone_parameters.vbass_enable.load(), 1);

  // Space on the close box hides the window and stores gui=0, as a click there does.
  focus(find_control_at(main_window_state, close_box.left + 1, close_box.top + 1));
  key(VK_SPACE);
  EXPECT_FALSE(IsWindowVisible(window.handle()));
  EXPECT_EQ(settings.section_lines(), std::vector<std::string>{"gui=0"});
}

TEST_F(KeyboardTest, AHeldKeyPressesOnceAndMovesOnRepeating) {
  constexpr LPARAM repeat = 1 | (1 << 30);  // the key was already down
  EBSButton* toggle = ebs_toggle();
  focus(toggle);
  for (WPARAM press : {VK_SPACE, VK_RETURN}) {
    const int before = tone_parameters.vbass_enable.load();
    key(press);
    // Five repeats follow the first press; Space and Enter act only on the first, so the switch
    // flips once.
    for (int i = 0; i < 5; ++i) SendMessageW(window.handle(), WM_KEYDOWN, press, repeat);
    EXPECT_EQ(tone_parameters.vbass_enable.load(), before ? 0 : 1) << "key " << press;
  }
  focus(main_window_state.sliders[2]);  // treble frequency, read as 0
  key(VK_RIGHT);
  // Arrows do act on repeats: one press and four repeats give 5 percent, and a repeated Page Up
  // adds 10 more.
  for (int i = 0; i < 4; ++i) SendMessageW(window.handle(), WM_KEYDOWN, VK_RIGHT, repeat);
  EXPECT_EQ(main_window_state.sliders[2]->percent_to_store(), 5);
  SendMessageW(window.handle(), WM_KEYDOWN, VK_PRIOR, repeat);
  EXPECT_EQ(main_window_state.sliders[2]->percent_to_store(), 15);
}

TEST_F(KeyboardTest, EscapeHidesAsTheCloseBoxDoes) {
  key(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(window.handle()));
  EXPECT_TRUE(IsWindow(window.handle()));
  EXPECT_EQ(settings.section_lines(), std::vector<std::string>{"gui=0"});
}

TEST_F(KeyboardTest, KeysWithoutAFocusedControlMoveNothing) {
  const int before = main_window_state.sliders[0]->position;
  // None of these keys reaches a control when nothing has the focus; Space would otherwise have
  // turned the switch off.
  for (WPARAM k : {VK_RIGHT, VK_END, VK_SPACE}) key(k);
  EXPECT_EQ(main_window_state.sliders[0]->position, before);
  EXPECT_EQ(tone_parameters.vbass_enable.load(), 1);
}

TEST_F(KeyboardTest, TheWheelMovesTheSliderUnderThePointerANotchAPercent) {
  Slider* treble = main_window_state.sliders[3];  // read as 47
  const int x = slider_left + 40, y = slider_top[3] + 5;
  // One notch of WHEEL_DELTA is one percent: 47 becomes 48, and two notches down then give 46.
  wheel(WHEEL_DELTA, x, y);
  EXPECT_EQ(treble->percent_to_store(), 48);
  EXPECT_EQ(tone_parameters.treb.load(), parameter_for(4, 48));
  wheel(-2 * WHEEL_DELTA, x, y);
  EXPECT_EQ(treble->percent_to_store(), 46);
  // A precise touchpad's small turns add up to a notch.
  for (int i = 0; i < 3; ++i) wheel(WHEEL_DELTA / 4, x, y);
  EXPECT_EQ(treble->percent_to_store(), 46);
  // The fourth quarter completes a notch: 46 becomes 47.
  wheel(WHEEL_DELTA / 4, x, y);
  EXPECT_EQ(treble->percent_to_store(), 47);
  // Not the focused slider, nor one away from the pointer.
  focus(main_window_state.sliders[0]);
  const int focused_before = main_window_state.sliders[0]->percent_to_store();
  // With sliders[0] focused, the wheel still moves treble, the slider under the pointer.
  wheel(WHEEL_DELTA, x, y);
  EXPECT_EQ(treble->percent_to_store(), 48);
  EXPECT_EQ(main_window_state.sliders[0]->percent_to_store(), focused_before);
  wheel(WHEEL_DELTA, 120, 190);  // the background
  EXPECT_EQ(treble->percent_to_store(), 48);
}

TEST_F(KeyboardTest, TheFocusMarkShowsAfterTheKeyboardAndHidesAfterAPress) {
  // A frame with no focus, taken before any key, serves as the reference.
  const std::vector<uint32_t> mouse_only = painted();
  focus(main_window_state.sliders[0]);
  EXPECT_TRUE(main_window_state.focus_mark_shown);
  const std::vector<uint32_t> marked = painted();
  // Only the dotted frame one pixel around the slider differs.
  const int stride = back_buffer->row_stride();
  // Each differing pixel must lie on the rectangle one pixel outside the slider's 127 by 10 box, x
  // slider_left - 1..slider_left + 127 and y slider_top[0] - 1..slider_top[0] + 10; more than 100
  // of them shows the frame was really drawn.
  int differing = 0;
  for (int y = 0; y < main_window_height; ++y) {
    for (int x = 0; x < main_window_width; ++x) {
      if (marked[y * stride + x] == mouse_only[y * stride + x]) continue;
      ++differing;
      const bool on_frame = (x == slider_left - 1 || x == slider_left + 127 || y == slider_top[0] - 1 ||
                             y == slider_top[0] + 10) &&
                            x >= slider_left - 1 && x <= slider_left + 127 && y >= slider_top[0] - 1 &&
                            y <= slider_top[0] + 10;
      EXPECT_TRUE(on_frame) << x << "," << y;
    }
  }
  EXPECT_GT(differing, 100);
  // A press on the background hides the mark: the picture is the mouse-only one again.
  press(120, 190);
  release(120, 190);
  EXPECT_FALSE(main_window_state.focus_mark_shown);
  // The whole frame matches the reference, so hiding the mark leaves nothing behind.
  EXPECT_TRUE(painted() == mouse_only);
  // A press on a control gives it the focus, still unmarked.
  press(toggle_box.left + 3, toggle_box.top + 3);
  release(toggle_box.left + 3, toggle_box.top + 3);
  EXPECT_EQ(main_window_state.focused_control, ebs_toggle());
  EXPECT_FALSE(main_window_state.focus_mark_shown);
}

}  // namespace
