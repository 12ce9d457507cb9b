// The two windows as a screen reader on the windows' own thread finds them:
// names, refused child ids, the object once the window is gone, places that
// match the pointer's hit test, default actions done after the call, and the
// focus taken through the object. (The reader in another process, and the
// events, are in the keyboard end-to-end test.)
#include <gtest/gtest.h>
#include <ole2.h>
#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

#include "dsp/tone_parameters.h"
#include "tests/windows/ui/window_fixture.h"
#include "ui/about_window.h"
#include "ui/accessibility_library.h"
#include "ui/accessible_window.h"
#include "ui/reading_order.h"
#include "ui/keyboard_focus.h"

namespace {

// A reader's own libraries, loaded by the test and kept, so the plug-in's
// unloading of its copy at the window's end never pulls them from the test.
struct ReaderLibrary {
  // Each pointer's type matches its export's signature, so the calls below go straight through the
  // reader's own copy of the library.
  HRESULT(WINAPI* co_initialize_ex)(void*, DWORD) = nullptr;
  void(WINAPI* sys_free_string)(BSTR) = nullptr;
  HRESULT(WINAPI* object_from_window)(HWND, DWORD, REFIID, void**) = nullptr;
};
const ReaderLibrary& reader() {
  // Resolved once, on first use, through a function-local static; the LoadLibraryW handles are
  // never freed, so these libraries stay loaded for the rest of the process.
  static const ReaderLibrary library = [] {
    ReaderLibrary l;
    l.co_initialize_ex = reinterpret_cast<decltype(l.co_initialize_ex)>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"ole32.dll"), "CoInitializeEx")));
    l.sys_free_string = reinterpret_cast<decltype(l.sys_free_string)>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"oleaut32.dll"), "SysFreeString")));
    l.object_from_window = reinterpret_cast<decltype(l.object_from_window)>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
    // Initialises COM as a single-threaded apartment on the thread that first calls reader(), the
    // thread that owns the windows; the result is not checked.
    l.co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED);
    return l;
  }();
  return library;
}

// IAccessible methods take the child id as a VT_I4 VARIANT; CHILDID_SELF, which is 0, names the
// object itself.
VARIANT child(LONG id) {
  VARIANT v = {};
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// Copies and frees a BSTR returned by a call; a null BSTR gives an empty string, so every call
// path can go through here.
std::wstring take(BSTR b) {
  std::wstring s = b ? b : L"";
  if (b) reader().sys_free_string(b);
  return s;
}

// Child ids count from 1, which is the About button; 4 is the slider named "Bass Freq" and 9 the
// switch whose default action flips vbass_enable.
constexpr LONG bass_freq_child = 4;
constexpr LONG switch_child = 9;

class AccessibleWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Every test reaches the objects through AccessibleObjectFromWindow, so the run stops here if
    // it could not be resolved.
    ASSERT_TRUE(reader().object_from_window);
    // The about window is a second accessible window: its own name and text are tested, and the
    // About default action must show it.
    about =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(121), nullptr, about_window_proc, 0);
    ASSERT_TRUE(about);
    acc = object_of(window.handle());
    ASSERT_TRUE(acc);
  }
  void TearDown() override {
    // acc is null when SetUp stopped before obtaining it.
    if (acc) acc->Release();
    DestroyWindow(about);
    MainWindowTest::TearDown();
  }
  // Asks the window for its client-area object, which AccessibleObjectFromWindow does by sending
  // WM_GETOBJECT; any failure gives null so callers can assert on it.
  static IAccessible* object_of(HWND w) {
    IAccessible* object = nullptr;
    if (FAILED(reader().object_from_window(w, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&object))))
      return nullptr;
    return object;
  }
  // Runs only what is already queued, without waiting; this is where the work the object posts
  // during a reader's call gets done.
  static void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // GetWindowTextW cuts off at 63 characters plus the terminator, so a longer title would fail the
  // comparison rather than overflow the buffer.
  static std::wstring text_of(HWND w) {
    wchar_t text[64] = {};
    GetWindowTextW(w, text, 64);
    return text;
  }
  HWND about = nullptr;
  IAccessible* acc = nullptr;
};

// Every method that names a child, as a reader calls it.
using ChildCall = std::function<HRESULT(IAccessible*, VARIANT)>;
// Each entry calls one IAccessible method with a child VARIANT and frees any BSTR it returns, so a
// single loop can check one HRESULT for every method. Entry 1 is get_accName, which a later test
// picks by index.
const std::vector<std::pair<const char*, ChildCall>>& child_calls() {
  static const std::vector<std::pair<const char*, ChildCall>> calls = {
      {"get_accChild",
       [](IAccessible* a, VARIANT c) {
         IDispatch* d = nullptr;
         return a->get_accChild(c, &d);
       }},
      {"get_accName",
       [](IAccessible* a, VARIANT c) {
         BSTR b = nullptr;
         const HRESULT h = a->get_accName(c, &b);
         take(b);
         return h;
       }},
      {"get_accValue",
       [](IAccessible* a, VARIANT c) {
         BSTR b = nullptr;
         const HRESULT h = a->get_accValue(c, &b);
         take(b);
         return h;
       }},
      {"get_accDescription",
       [](IAccessible* a, VARIANT c) {
         BSTR b = nullptr;
         const HRESULT h = a->get_accDescription(c, &b);
         take(b);
         return h;
       }},
      {"get_accRole",
       [](IAccessible* a, VARIANT c) {
         VARIANT v = {};
         return a->get_accRole(c, &v);
       }},
      {"get_accState",
       [](IAccessible* a, VARIANT c) {
         VARIANT v = {};
         return a->get_accState(c, &v);
       }},
      {"get_accHelp",
       [](IAccessible* a, VARIANT c) {
         BSTR b = nullptr;
         const HRESULT h = a->get_accHelp(c, &b);
         take(b);
         return h;
       }},
      {"get_accHelpTopic",
       [](IAccessible* a, VARIANT c) {
         BSTR b = nullptr;
         LONG t = 0;
         const HRESULT h = a->get_accHelpTopic(&b, c, &t);
         take(b);
         return h;
       }},
      {"get_accKeyboardShortcut",
       [](IAccessible* a, VARIANT c) {
         BSTR b = nullptr;
         const HRESULT h = a->get_accKeyboardShortcut(c, &b);
         take(b);
         return h;
       }},
      {"get_accDefaultAction",
       [](IAccessible* a, VARIANT c) {
         BSTR b = nullptr;
         const HRESULT h = a->get_accDefaultAction(c, &b);
         take(b);
         return h;
       }},
      {"accSelect", [](IAccessible* a, VARIANT c) { return a->accSelect(SELFLAG_TAKEFOCUS, c); }},
      {"accLocation",
       [](IAccessible* a, VARIANT c) {
         // The outputs are never read; only the HRESULT matters.
         LONG l, t, w, h;
         return a->accLocation(&l, &t, &w, &h, c);
       }},
      {"accNavigate",
       [](IAccessible* a, VARIANT c) {
         VARIANT v = {};
         return a->accNavigate(NAVDIR_NEXT, c, &v);
       }},
      {"accDoDefaultAction", [](IAccessible* a, VARIANT c) { return a->accDoDefaultAction(c); }},
      {"put_accName", [](IAccessible* a, VARIANT c) { return a->put_accName(c, nullptr); }},
      {"put_accValue",
       [](IAccessible* a, VARIANT c) {
         // put_accValue takes a non-const BSTR, hence the writable array.
         wchar_t fifty[] = L"50";
         return a->put_accValue(c, fifty);
       }},
  };
  return calls;
}

TEST_F(AccessibleWindowTest, BothWindowsHaveNamesAndThePanelItsText) {
  EXPECT_EQ(text_of(window.handle()), main_window_title);
  // rfind with position 0 only matches at the start, so it tests that the title begins with the
  // prefix.
  EXPECT_EQ(std::wstring(main_window_title).rfind(L"Tesmar DSP v", 0), 0u) << main_window_title;
  BSTR name = nullptr;
  EXPECT_EQ(acc->get_accName(child(CHILDID_SELF), &name), S_OK);
  EXPECT_EQ(take(name), main_window_title);

  IAccessible* panel = object_of(about);
  ASSERT_TRUE(panel);
  EXPECT_EQ(text_of(about), about_window_title);
  EXPECT_EQ(panel->get_accName(child(CHILDID_SELF), &name), S_OK);
  EXPECT_EQ(take(name), about_window_title);
  BSTR description = nullptr;
  EXPECT_EQ(panel->get_accDescription(child(CHILDID_SELF), &description), S_OK);
  const std::wstring lines = take(description);
  EXPECT_EQ(lines, about_text);
  EXPECT_EQ(lines.rfind(main_window_title, 0), 0u) << "the panel's first line is the name and version";
  // Starts at -1 so that a call which leaves it unset cannot pass as 0. The panel has no children,
  // so child 1 is refused.
  LONG children = -1;
  EXPECT_EQ(panel->get_accChildCount(&children), S_OK);
  EXPECT_EQ(children, 0);
  EXPECT_EQ(panel->get_accName(child(1), &name), E_INVALIDARG);

  // The panel going cuts its readers off; the main window's stay.
  DestroyWindow(about);
  about = nullptr;
  // The test's reference keeps the panel's object alive but disconnected; the main window's object
  // is separate and still answers.
  EXPECT_EQ(panel->get_accDescription(child(CHILDID_SELF), &description), CO_E_OBJNOTCONNECTED);
  panel->Release();
  EXPECT_EQ(acc->get_accName(child(bass_freq_child), &name), S_OK);
  EXPECT_EQ(take(name), L"Bass Freq");
}

TEST_F(AccessibleWindowTest, BadChildIdsAreRefusedAndTheObjectAnswersNothingOnceTheWindowIsGone) {
  // 12 is one past the 11 children, -1 is negative and 100 far out of range; every method must
  // refuse all three.
  for (LONG bad : {12L, -1L, 100L}) {
    for (const auto& call : child_calls()) {
      EXPECT_EQ(call.second(acc, child(bad)), E_INVALIDARG) << call.first << " child " << bad;
    }
  }
  VARIANT not_a_number = {};
  not_a_number.vt = VT_BSTR;
  // The VARIANT is VT_BSTR with no string; get_accName must reject any child that is not VT_I4
  // before reading it.
  EXPECT_EQ(child_calls()[1].second(acc, not_a_number), E_INVALIDARG) << "a child id that is no number";

  // Destruction cuts readers off first; a request arriving after that (the
  // window still exists) makes nothing again: no object, no COM.
  release_accessibility();
  // These are the steps the window's end runs, here done while the window still exists; a
  // WM_GETOBJECT that arrives afterwards must return 0 and must not load the library again.
  unload_accessibility_libraries();
  EXPECT_EQ(SendMessageW(window.handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
  EXPECT_FALSE(accessibility_library.loaded);
  window.destroy();
  // acc is still held, so after destruction each method must answer CO_E_OBJNOTCONNECTED, for
  // self, for valid children and for invalid ones alike, rather than E_INVALIDARG or S_OK.
  for (LONG id : {LONG{CHILDID_SELF}, 1L, bass_freq_child, 12L}) {
    for (const auto& call : child_calls()) {
      EXPECT_EQ(call.second(acc, child(id)), CO_E_OBJNOTCONNECTED) << call.first << " child " << id;
    }
  }
  LONG count = 0;
  VARIANT v = {};
  IDispatch* parent = nullptr;
  EXPECT_EQ(acc->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(acc->get_accFocus(&v), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(acc->get_accSelection(&v), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(acc->get_accParent(&parent), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(acc->accHitTest(window_x + 100, window_y + 45, &v), CO_E_OBJNOTCONNECTED);
}

// At 96 pixels an inch and at twice that, where each skin pixel is a 2 x 2 square.
TEST_F(AccessibleWindowTest, EachControlsPlaceIsWhereThePointerFindsIt) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    // The suggested rectangle is anchored at window_x, window_y, the origin from which the
    // expected screen positions below are measured.
    RECT suggested = {window_x, window_y, window_x + 1, window_y + 1};
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(96 * scale, 96 * scale),
                 reinterpret_cast<LPARAM>(&suggested));
    LONG count = 0;
    ASSERT_EQ(acc->get_accChildCount(&count), S_OK);
    // Ids 1 to 11, the same range whose end the bad-id test steps past with 12.
    ASSERT_EQ(count, 11);
    for (LONG id = 1; id <= count; ++id) {
      LONG left = 0, top = 0, width = 0, height = 0;
      ASSERT_EQ(acc->accLocation(&left, &top, &width, &height, child(id)), S_OK);
      ASSERT_GT(width, 0);
      // Every pixel of the place and a margin of two round it: inside, the hit
      // test (the pointer's) names this control, outside it names another or none.
      int mismatches = 0;
      // For Bass Freq at scale 1 this covers window x from 61 to 191 and y from 39 to 52: the
      // place of 63..189 by 41..50 plus two pixels all round.
      for (LONG y = top - 2; y < top + height + 2; ++y) {
        for (LONG x = left - 2; x < left + width + 2; ++x) {
          VARIANT hit = {};
          ASSERT_EQ(acc->accHitTest(x, y, &hit), S_OK);
          const bool inside = x >= left && x < left + width && y >= top && y < top + height;
          const bool found = hit.vt == VT_I4 && hit.lVal == id;
          // The count restarts for each child and only the first three mismatches are reported, so
          // a shifted place cannot flood the output.
          if (inside != found && ++mismatches <= 3) {
            ADD_FAILURE() << "child " << id << " at window pixel " << x - window_x << "," << y - window_y
                          << (inside ? " inside its place, not hit" : " hit, outside its place");
          }
        }
      }
    }
    // Bass Freq: the track at (62, 40), 127 x 10, which the pointer meets from (63, 41).
    LONG left, top, width, height;
    acc->accLocation(&left, &top, &width, &height, child(bass_freq_child));
    // At scale 2 each value doubles: left 126, top 82, width 254, height 20.
    EXPECT_EQ(left - window_x, 63 * scale);
    EXPECT_EQ(top - window_y, 41 * scale);
    EXPECT_EQ(width, 127 * scale);
    EXPECT_EQ(height, 10 * scale);
  }
  // Back to 96 DPI, so the window is at scale 1 again for what follows.
  RECT back = {window_x, window_y, window_x + 1, window_y + 1};
  SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
}

TEST_F(AccessibleWindowTest, DefaultActionsAreDoneAfterTheCallReturns) {
  const int before = tone_parameters.vbass_enable.load();
  EXPECT_EQ(acc->accDoDefaultAction(child(switch_child)), S_OK);
  EXPECT_EQ(tone_parameters.vbass_enable.load(), before) << "the switch turned inside the reader's call";
  pump();
  // Once the posted work runs the switch has flipped: 0 becomes 1 and any non-zero value becomes
  // 0.
  EXPECT_EQ(tone_parameters.vbass_enable.load(), before ? 0 : 1);

  EXPECT_EQ(acc->accDoDefaultAction(child(1)), S_OK);  // About
  EXPECT_FALSE(IsWindowVisible(about)) << "the panel opened inside the reader's call";
  pump();
  EXPECT_TRUE(IsWindowVisible(about));
  // Shown through the object, the panel takes the capture just as after a mouse press; the test
  // then releases it and hides the panel so TearDown starts from a quiet state.
  EXPECT_EQ(GetCapture(), about);
  ReleaseCapture();
  ShowWindow(about, SW_HIDE);

  EXPECT_EQ(acc->accDoDefaultAction(child(bass_freq_child)), DISP_E_MEMBERNOTFOUND) << "a slider has none";
  // The window itself has no default action either.
  EXPECT_EQ(acc->accDoDefaultAction(child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);
}

TEST_F(AccessibleWindowTest, TakingTheFocusBringsTheKeyboardOrChangesNothing) {
  // Another window of the process in front, with the keyboard.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(other);
  // A visible popup of the same process takes the foreground and the keyboard, so the object
  // reports S_FALSE: nothing in it has the focus.
  SetForegroundWindow(other);
  SetFocus(other);
  ASSERT_NE(GetFocus(), window.handle());
  VARIANT focus = {};
  EXPECT_EQ(acc->get_accFocus(&focus), S_FALSE);

  // Taking the focus moves the keyboard to the window and makes the slider the focused control,
  // which get_accFocus and STATE_SYSTEM_FOCUSED then both report.
  EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, child(bass_freq_child)), S_OK);
  EXPECT_EQ(GetFocus(), window.handle());
  EXPECT_EQ(main_window_state.focused_control, main_window_state.sliders[0]);
  EXPECT_EQ(acc->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.lVal, bass_freq_child);
  VARIANT state = {};
  acc->get_accState(child(bass_freq_child), &state);
  EXPECT_TRUE(state.lVal & STATE_SYSTEM_FOCUSED);

  // Nothing here is selectable; pairs that contradict each other are refused.
  const struct {
    LONG flags;
    HRESULT result;
  } cases[] = {
      {SELFLAG_NONE, S_OK},
      {SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, DISP_E_MEMBERNOTFOUND},
      {SELFLAG_ADDSELECTION, DISP_E_MEMBERNOTFOUND},
      {SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION, E_INVALIDARG},
      {SELFLAG_TAKESELECTION | SELFLAG_EXTENDSELECTION, E_INVALIDARG},
      {SELFLAG_TAKEFOCUS | 0x100, E_INVALIDARG},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acc->accSelect(c.flags, child(switch_child)), c.result) << "flags " << c.flags;
    EXPECT_EQ(main_window_state.focused_control, main_window_state.sliders[0]) << "flags " << c.flags;
  }

  // A hidden window cannot take the keyboard: an error, and the focus stays.
  ShowWindow(window.handle(), SW_HIDE);
  SetForegroundWindow(other);
  // Only failure is required, not any particular HRESULT.
  EXPECT_TRUE(FAILED(acc->accSelect(SELFLAG_TAKEFOCUS, child(switch_child))));
  EXPECT_EQ(main_window_state.focused_control, main_window_state.sliders[0]);
  DestroyWindow(other);
}

}  // namespace
