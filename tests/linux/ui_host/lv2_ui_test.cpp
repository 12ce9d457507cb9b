// The plug-in's window in a host: pictures against the skin's composition
// (made by lv2_ui.sh in $TESMAR_UI_PICTURES), pointer, keys and wheel through
// the X server, port events, closing, two UIs side by side, and a host that
// lacks what the UI needs.
// gtest first: X's headers define names such as None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "lv2ui/ui_instance.h"
#include "surfaces/png_decode.h"
#include "tests/linux/ui_host/ui_host.h"

namespace {
constexpr int width = 202, height = 259;
// The plug-in's ports: the seven sliders from 4 by parameter number, the EBS switch, the bypass.
constexpr uint32_t bass_gain_port = 5, treb_gain_port = 7, ebs_port = 11, bypass_port = 12;

UiHost* host = nullptr;

std::string picture_path(const char* name) {
  const char* dir = std::getenv("TESMAR_UI_PICTURES");
  return std::string(dir ? dir : ".") + "/" + name;
}

// An expected picture as 0xRRGGBB words.
std::vector<uint32_t> expected_picture(const char* name) {
  std::ifstream file(picture_path(name), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::unique_ptr<LICE_MemBitmap> image(
      decode_png(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())));
  std::vector<uint32_t> pixels;
  if (!image) return pixels;
  for (int i = 0; i < image->width() * image->height(); ++i) pixels.push_back(image->pixels()[i] & 0xFFFFFF);
  return pixels;
}

// Waits until the UI shows the picture; on failure leaves what it showed beside it.
::testing::AssertionResult shows(HostedUi& ui, const char* name, int scale = 1,
                                 std::vector<HostedUi*> others = {}) {
  const std::vector<uint32_t> expected = expected_picture(name);
  if (expected.empty()) return ::testing::AssertionFailure() << "no expected picture " << picture_path(name);
  std::vector<uint32_t> shown;
  others.push_back(&ui);
  if (pump_until(others, [&] { return (shown = ui.screenshot(width * scale, height * scale)) == expected; }))
    return ::testing::AssertionSuccess();
  size_t differing = 0;
  for (size_t i = 0; i < shown.size() && i < expected.size(); ++i) differing += shown[i] != expected[i];
  const std::string actual = picture_path((std::string("shown_") + name + ".ppm").c_str());
  if (std::FILE* f = std::fopen(actual.c_str(), "wb")) {
    std::fprintf(f, "P6 %d %d 255\n", width * scale, height * scale);
    for (uint32_t p : shown)
      std::fputc(p >> 16 & 0xff, f), std::fputc(p >> 8 & 0xff, f), std::fputc(p & 0xff, f);
    std::fclose(f);
  }
  XWindowAttributes attributes{};
  XGetWindowAttributes(host->display(), ui.widget(), &attributes);
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << name << "; shown in " << actual << " (UI window "
         << ui.widget() << ", map state " << attributes.map_state << ", last idle " << ui.last_idle << ")";
}

// The real pointer and keyboard, through the X server.
void pointer_to(HostedUi& ui, int x, int y) {
  XTestFakeMotionEvent(host->display(), -1, ui.screen_x(x), ui.screen_y(y), CurrentTime);
  XFlush(host->display());
}
void button(unsigned number, bool down) {
  XTestFakeButtonEvent(host->display(), number, down, CurrentTime);
  XFlush(host->display());
}
void click(HostedUi& ui, int x, int y) {
  pointer_to(ui, x, y);
  button(1, true);
  button(1, false);
}
void key(KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(host->display(), symbol);
  XTestFakeKeyEvent(host->display(), code, True, CurrentTime);
  XTestFakeKeyEvent(host->display(), code, False, CurrentTime);
  XFlush(host->display());
}

std::vector<float> values_written(const HostedUi& ui, uint32_t port) {
  std::vector<float> values;
  for (const PortWrite& w : ui.writes) {
    if (w.port == port) values.push_back(w.value);
  }
  return values;
}

class Lv2Ui : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host->loaded()) << host->failure(); }
};

}  // namespace

TEST_F(Lv2Ui, ShowsTheSkinComposedForTheValuesAtScaleOneAndDoubledAtTwo) {
  HostedUi plain(*host, {0, 0, 0});
  ASSERT_TRUE(plain.instantiated());
  EXPECT_TRUE(shows(plain, "default.png"));
  HostedUi doubled(*host, {300, 0, 2.0f});
  ASSERT_TRUE(doubled.instantiated());
  EXPECT_EQ(doubled.resized_width, 2 * width);
  EXPECT_EQ(doubled.resized_height, 2 * height);
  EXPECT_TRUE(shows(doubled, "default_x2.png", 2, {&plain}));
  EXPECT_TRUE(plain.writes.empty() && doubled.writes.empty());
}

TEST_F(Lv2Ui, ADragOfBassGainWritesRisingValuesEndingAtTheKnobsPlace) {
  HostedUi ui(*host, {0, 0, 1.0f});
  ASSERT_TRUE(shows(ui, "default.png"));
  // The knob stands at 28 (25 %): press on it and move it 40 pixels right in steps of 5.
  pointer_to(ui, 97, 73);
  button(1, true);
  pointer_to(ui, 102, 73);
  ASSERT_TRUE(pump_until({&ui}, [&] { return !ui.writes.empty(); }));
  // The host's word on the slider in the hand (an echo of an earlier step) moves nothing.
  ui.port_event(bass_gain_port, 25);
  for (int x = 107; x <= 137; x += 5) pointer_to(ui, x, 73);
  button(1, false);
  ASSERT_TRUE(pump_until({&ui}, [&] { return !ui.writes.empty() && ui.writes.back().value == 60; }));
  const std::vector<float> expected = {29, 33, 38, 42, 47, 51, 56, 60};
  EXPECT_EQ(values_written(ui, bass_gain_port), expected);
  EXPECT_EQ(ui.writes.size(), expected.size()) << "only the dragged slider's port";
  EXPECT_TRUE(shows(ui, "bass_gain_dragged.png"));
}

// At scale 2 a window pixel is half a skin pixel: presses on Bass Gain's track
// land where the skin has them (its track starts at 62: a press 15 pixels in
// centres the knob at 8, 7 %; 113 in puts it at the end; 14 in at 0; 48 in at 41, 36 %).
TEST_F(Lv2Ui, AtScaleTwoThePointerIsReadInSkinPixels) {
  HostedUi ui(*host, {0, 0, 2.0f});
  ASSERT_TRUE(shows(ui, "default_x2.png", 2));
  const struct {
    int window_x;
    float percent;
  } presses[] = {{2 * 77, 7}, {2 * 175, 100}, {2 * 76 + 1, 0}, {2 * 110 + 1, 36}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.window_x);
    const size_t before = ui.writes.size();
    click(ui, press.window_x, 2 * 73);
    ASSERT_TRUE(pump_until({&ui}, [&] { return ui.writes.size() == before + 1; }));
    EXPECT_EQ(ui.writes.back().port, bass_gain_port);
    EXPECT_EQ(ui.writes.back().value, press.percent);
  }
}

TEST_F(Lv2Ui, KeysMoveTheFocusedSliderAndTheWheelTheOneUnderThePointer) {
  HostedUi ui(*host, {0, 0, 1.0f});
  ASSERT_TRUE(shows(ui, "default.png"));
  // A press on Bass Gain's knob focuses it and moves nothing.
  click(ui, 97, 73);
  ASSERT_TRUE(pump_until({&ui}, [&] { return ui.has_focus(); }));
  EXPECT_TRUE(ui.writes.empty());
  struct Step {
    KeySym key;
    float percent;
  };
  const Step steps[] = {{XK_Right, 26}, {XK_Up, 27},   {XK_Page_Up, 37},   {XK_Down, 36}, {XK_Left, 35},
                        {XK_Home, 0},   {XK_End, 100}, {XK_Page_Down, 90}, {XK_Home, 0}};
  for (const Step& step : steps) {
    key(step.key);
    ASSERT_TRUE(pump_until({&ui}, [&] {
      return !ui.writes.empty() && ui.writes.back().value == step.percent;
    })) << XKeysymToString(step.key);
  }
  EXPECT_EQ(ui.writes.size(), std::size(steps));
  // Home at 0 again changes nothing and writes nothing.
  key(XK_Home);
  key(XK_Tab);  // to Treb Freq
  key(XK_Tab);  // to Treb Gain
  key(XK_Right);
  ASSERT_TRUE(pump_until({&ui}, [&] { return ui.writes.back().port == treb_gain_port; }));
  EXPECT_EQ(ui.writes.size(), std::size(steps) + 1);
  EXPECT_EQ(ui.writes.back().value, 48);

  // The wheel over Treb Gain: a notch up, two down.
  pointer_to(ui, 100, 131);
  for (unsigned wheel : {4u, 5u, 5u}) button(wheel, true), button(wheel, false);
  ASSERT_TRUE(pump_until({&ui}, [&] { return ui.writes.size() == std::size(steps) + 4; }));
  const std::vector<float> treble = {48, 49, 48, 47};
  EXPECT_EQ(values_written(ui, treb_gain_port), treble);
}

TEST_F(Lv2Ui, APortEventMovesTheKnobOrSwitchAndWritesNothingBack) {
  HostedUi ui(*host, {0, 0, 1.0f});
  ASSERT_TRUE(shows(ui, "default.png"));
  ui.port_event(bass_gain_port, 100);
  EXPECT_TRUE(shows(ui, "bass_gain_full.png"));
  // Out of range is held to the range; not-a-number, the bypass and unknown ports change nothing.
  ui.port_event(bass_gain_port, 250);
  ui.port_event(bass_gain_port, std::nanf(""));
  ui.port_event(bypass_port, 0);
  ui.port_event(99, 3);
  EXPECT_TRUE(shows(ui, "bass_gain_full.png"));
  ui.port_event(ebs_port, 0);
  ui.port_event(bass_gain_port, 25);
  EXPECT_TRUE(shows(ui, "switch_off.png"));
  EXPECT_TRUE(ui.writes.empty());
  // A value the host told is not written again when the pointer puts it there.
  click(ui, 15, 189);  // the EBS switch, off -> on
  ASSERT_TRUE(pump_until({&ui}, [&] { return ui.writes.size() == 1; }));
  EXPECT_EQ(ui.writes[0].port, ebs_port);
  EXPECT_EQ(ui.writes[0].value, 1.0f);
  EXPECT_TRUE(shows(ui, "default.png"));
}

TEST_F(Lv2Ui, AboutShowsThePanelUntilTheNextPressAndCloseEndsIdle) {
  HostedUi ui(*host, {0, 0, 1.0f});
  ASSERT_TRUE(shows(ui, "default.png"));
  click(ui, 13, 12);
  EXPECT_TRUE(shows(ui, "about.png"));
  // A right press anywhere hides it and reaches no control.
  pointer_to(ui, 97, 73);
  button(3, true), button(3, false);
  EXPECT_TRUE(shows(ui, "default.png"));
  EXPECT_EQ(ui.last_idle, 0);
  click(ui, 190, 12);
  EXPECT_TRUE(pump_until({&ui}, [&] { return ui.last_idle != 0; }));
  EXPECT_TRUE(ui.writes.empty());
}

namespace {
Window parent_of(Window window) {
  Window root, parent, *children = nullptr;
  unsigned count;
  if (!XQueryTree(host->display(), window, &root, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  return parent;
}
bool viewable(Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(host->display(), window, &attributes) && attributes.map_state == IsViewable;
}
}  // namespace

// Without a parent the UI makes a top-level window, which show() and hide()
// map and unmap; Close hides it and ends idle(), and show() brings it back.
TEST_F(Lv2Ui, WithoutAParentItsOwnWindowFollowsShowHideAndClose) {
  UiOptions options{0, 0, 1.0f};
  options.offer_parent = false;
  HostedUi ui(*host, options);
  ASSERT_TRUE(ui.instantiated());
  ui.idle();
  EXPECT_FALSE(viewable(ui.widget())) << "hidden until shown";
  EXPECT_EQ(ui.show(), 0);
  ASSERT_TRUE(pump_until({&ui}, [&] { return viewable(ui.widget()); }));
  XImage* image = nullptr;
  const std::vector<uint32_t> expected = expected_picture("default.png");
  std::vector<uint32_t> shown;
  ASSERT_TRUE(pump_until({&ui}, [&] {
    if (!(image = XGetImage(host->display(), ui.widget(), 0, 0, width, height, AllPlanes, ZPixmap)))
      return false;
    shown.clear();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        shown.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return shown == expected;
  }));
  EXPECT_EQ(ui.hide(), 0);
  ASSERT_TRUE(pump_until({&ui}, [&] { return !viewable(ui.widget()); }));
  EXPECT_EQ(ui.show(), 0);
  ASSERT_TRUE(pump_until({&ui}, [&] { return viewable(ui.widget()); }));
  // Escape works as the close button.
  XSetInputFocus(host->display(), ui.widget(), RevertToParent, CurrentTime);
  key(XK_Escape);
  EXPECT_TRUE(pump_until({&ui}, [&] { return ui.last_idle != 0 && !viewable(ui.widget()); }));
  EXPECT_EQ(ui.show(), 0);
  EXPECT_TRUE(pump_until({&ui}, [&] { return ui.last_idle == 0 && viewable(ui.widget()); }));
  // Hidden, and let go by the window manager, before the UI's connection
  // ends: its window's id is the first of the next connection's, and a late
  // release by the window manager would land on that one.
  ui.hide();
  EXPECT_TRUE(
      pump_until({&ui}, [&] { return parent_of(ui.widget()) == DefaultRootWindow(host->display()); }));
}

TEST_F(Lv2Ui, TwoUisSideBySideKeepTheirOwnValues) {
  HostedUi left(*host, {0, 0, 1.0f}), right(*host, {250, 0, 1.0f});
  ASSERT_TRUE(shows(left, "default.png", 1, {&right}));
  ASSERT_TRUE(shows(right, "default.png", 1, {&left}));
  pointer_to(left, 97, 73);
  button(1, true);
  for (int x = 102; x <= 137; x += 5) pointer_to(left, x, 73);
  button(1, false);
  right.port_event(bass_gain_port, 100);
  EXPECT_TRUE(shows(left, "bass_gain_dragged.png", 1, {&right}));
  EXPECT_TRUE(shows(right, "bass_gain_full.png", 1, {&left}));
  EXPECT_EQ(values_written(left, bass_gain_port), std::vector<float>({29, 33, 38, 42, 47, 51, 56, 60}));
  EXPECT_TRUE(right.writes.empty());
}

// A host without urid:map, without a display, or with a parent that does not
// exist gets no UI and one line on standard error, and goes on.
TEST_F(Lv2Ui, AHostLackingWhatTheUiNeedsGetsNoInstanceAndOneLine) {
  struct Case {
    const char* what;
    UiOptions options;
    const char* display;
  };
  const Case cases[] = {
      {"no urid:map", {0, 0, 0, false}, nullptr},
      {"no display", {0, 0, 0}, ":9999"},
      {"a parent that is no window", {0, 0, 0, true, 0x7ffff0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string display = std::getenv("DISPLAY");
    if (c.display) setenv("DISPLAY", c.display, 1);
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* captured = std::tmpfile();
    dup2(fileno(captured), 2);
    bool instantiated;
    {
      HostedUi ui(*host, c.options);
      instantiated = ui.instantiated();
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    setenv("DISPLAY", display.c_str(), 1);
    std::rewind(captured);
    int lines = 0;
    for (int ch; (ch = std::fgetc(captured)) != EOF;) lines += ch == '\n';
    std::fclose(captured);
    EXPECT_FALSE(instantiated);
    EXPECT_EQ(lines, 1);
  }
}

TEST_F(Lv2Ui, ALostConnectionEndsTheUiNotTheHost) {
  HostedUi ui(*host, {0, 0, 1.0f});
  ASSERT_TRUE(shows(ui, "default.png"));
  XKillClient(host->display(), ui.widget());
  XSync(host->display(), False);
  EXPECT_TRUE(pump_until({&ui}, [&] { return ui.last_idle != 0; }));
  ui.port_event(bass_gain_port, 50);
  EXPECT_NE(ui.idle(), 0);
}

extern "C" const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index);

// The UI's code linked in, to look inside an instance: with nothing changed,
// idle() sends the server nothing (no drawing, no round trip).
TEST_F(Lv2Ui, IdleWithNothingChangedSendsNoRequest) {
  UiOptions options{0, 0, 1.0f};
  options.descriptor = lv2ui_descriptor(0);
  HostedUi ui(*host, options);
  ASSERT_TRUE(shows(ui, "default.png"));
  UiInstance& inside = *static_cast<UiInstance*>(ui.handle());
  ASSERT_TRUE(pump_until({&ui}, [&] { return !inside.dirty && !inside.view.shm_pending; }));
  const unsigned long next_request = XNextRequest(inside.view.display);
  for (int i = 0; i < 1000; ++i) ui.idle();
  ui.port_event(bass_gain_port, 25);  // the value it shows
  ui.idle();
  EXPECT_EQ(XNextRequest(inside.view.display), next_request);
  ui.port_event(bass_gain_port, 26);
  ui.idle();
  EXPECT_GT(XNextRequest(inside.view.display), next_request);
}

namespace {
int host_errors = 0;
int host_error_handler(Display*, XErrorEvent*) { return ++host_errors, 0; }
int host_io_error_handler(Display*) { return 0; }
}  // namespace

// The UI's X error handlers stand in only while its calls run: the host's are
// back after each, and a host that destroys its window before the UI's
// cleanup (the UI's window goes with it) sees no error of the UI's.
TEST_F(Lv2Ui, TheHostsErrorHandlersStayTheHostsAndAGoneParentIsNoError) {
  const XErrorHandler before = XSetErrorHandler(host_error_handler);
  const XIOErrorHandler io_before = XSetIOErrorHandler(host_io_error_handler);
  host_errors = 0;
  {
    HostedUi ui(*host, {0, 0, 1.0f});
    EXPECT_TRUE(shows(ui, "default.png"));
    ui.destroy_parent();
    for (int i = 0; i < 10; ++i) ui.idle();
    ui.port_event(bass_gain_port, 80);
    ui.idle();
  }
  EXPECT_EQ(XSetErrorHandler(before), host_error_handler);
  EXPECT_EQ(XSetIOErrorHandler(io_before), host_io_error_handler);
  EXPECT_EQ(host_errors, 0);
}

// Without a scale factor from the host, the desktop's Xft.dpi gives it.
TEST_F(Lv2Ui, TheDesktopsDpiScalesTheWindowWhenTheHostGivesNoFactor) {
  Display* d = host->display();
  const Atom resources = XInternAtom(d, "RESOURCE_MANAGER", False);
  const char setting[] = "Xft.dpi:\t192\n";
  XChangeProperty(d, DefaultRootWindow(d), resources, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(setting), sizeof setting - 1);
  XSync(d, False);
  {
    HostedUi ui(*host, {0, 0, 0});
    EXPECT_EQ(ui.resized_width, 2 * width);
    EXPECT_EQ(ui.resized_height, 2 * height);
  }
  XDeleteProperty(d, DefaultRootWindow(d), resources);
  XSync(d, False);
}

namespace {
int open_files() {
  int count = 0;
  for (int fd = 0; fd < 4096; ++fd) count += fcntl(fd, F_GETFD) != -1;
  return count;
}
// Shared segments this process made that still exist.
int own_segments() {
  std::ifstream table("/proc/sysvipc/shm");
  std::string line;
  std::getline(table, line);
  int count = 0;
  while (std::getline(table, line)) {
    long key, id, perms, size, cpid;
    if (std::sscanf(line.c_str(), "%ld %ld %lo %ld %ld", &key, &id, &perms, &size, &cpid) == 5 &&
        cpid == getpid())
      ++count;
  }
  return count;
}
}  // namespace

TEST_F(Lv2Ui, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
  auto cycle = [] {
    HostedUi ui(*host, {0, 0, 1.0f});
    ASSERT_TRUE(ui.instantiated());
    // Until it has drawn: the parent's own colour is gone.
    ASSERT_TRUE(pump_until({&ui}, [&] { return ui.screenshot(1, 1) != std::vector<uint32_t>{0xFF00FF}; }));
  };
  cycle();  // the libraries' one-time setup
  const int files = open_files(), segments = own_segments();
  const size_t heap = mallinfo2().uordblks;
  for (int i = 0; i < 100; ++i) cycle();
  EXPECT_EQ(open_files(), files);
  EXPECT_EQ(own_segments(), segments);
  // One leaked back buffer a cycle would be 20 MB; allow the allocator its slack.
  EXPECT_LT(mallinfo2().uordblks, heap + 64 * 1024);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  UiHost ui_host;
  host = &ui_host;
  return RUN_ALL_TESTS();
}
