// What a screen reader finds in the plug-in's main window, read from another
// process the way readers read it: AccessibleObjectFromWindow on the window's
// client area, then the window's name, each child's role, name, value, state,
// place (where a hit test finds it) and default action, and bad child ids
// refused; the switch's and the About button's default actions, done after the
// call; the about panel's text; the focus taken through the object with another
// window in front, and announced again when the window is come back to; Space
// and Enter held down; and the events for value, state and focus changes, seen
// through an out-of-context SetWinEventHook.
//
// usage: screen_reader.exe P1 .. P7 EBS
//   the seven percentages the sliders should show and the switch's state (0 or 1).
// Prints one "ok:" or "FAIL:" line per check and "info:" lines of measured
// times; exits 1 after any failure. Leaves the window with the switch turned
// once and Bass Freq one percent higher.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

int failures = 0;
void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

// A shown window of the given size (the main window 202 x 259, the about panel 147 x 171).
struct Search {
  LONG width, height;
  HWND found = nullptr;
};
BOOL CALLBACK find_sized(HWND window, LPARAM data) {
  Search* search = reinterpret_cast<Search*>(data);
  RECT r;
  if (IsWindowVisible(window) && GetWindowRect(window, &r) && r.right - r.left == search->width &&
      r.bottom - r.top == search->height) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}
HWND shown_window(LONG width, LONG height) {
  Search search{width, height};
  EnumWindows(find_sized, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

double milliseconds_since(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}
LARGE_INTEGER now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

VARIANT child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

using TextGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
using NumberGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, VARIANT*);

std::wstring text_of(TextGetter get, IAccessible* acc, LONG id) {
  BSTR b = nullptr;
  if ((acc->*get)(child(id), &b) != S_OK || !b) return L"<none>";
  std::wstring s(b);
  SysFreeString(b);
  return s;
}

LONG number_of(NumberGetter get, IAccessible* acc, LONG id) {
  VARIANT v;
  VariantInit(&v);
  if ((acc->*get)(child(id), &v) != S_OK || v.vt != VT_I4) return -1;
  return v.lVal;
}

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The events the hook saw for the window's client area: the last child of each
// kind, how many state changes, and every focus event in order (-1: none yet).
HWND watched = nullptr;
LONG last_value_child = 0, last_state_child = 0, last_focus_child = -1;
int state_changes = 0;
std::string focus_events;
void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG id, DWORD, DWORD) {
  if (window != watched || object != OBJID_CLIENT) return;
  if (event == EVENT_OBJECT_VALUECHANGE) last_value_child = id;
  if (event == EVENT_OBJECT_STATECHANGE) {
    last_state_child = id;
    ++state_changes;
  }
  if (event == EVENT_OBJECT_FOCUS) {
    last_focus_child = id;
    focus_events += " " + std::to_string(id);
  }
}
void forget_focus_events() {
  last_focus_child = -1;
  focus_events.clear();
}

// Delivers the hook's calls until seen() holds, for at most the bound.
template <class Condition>
bool pump_until(Condition seen, DWORD bound = 60000) {
  const DWORD start = GetTickCount();
  while (!seen()) {
    if (GetTickCount() - start > bound) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

struct Expected {
  const wchar_t* name;
  LONG role;
  int slider;  // index into the percentages, -1 for none
};
// Reading order: the two top-left buttons, the close box, the sliders with the switch.
const Expected children[] = {
    {L"About", ROLE_SYSTEM_PUSHBUTTON, -1},
    {L"Donate", ROLE_SYSTEM_PUSHBUTTON, -1},
    {L"Close", ROLE_SYSTEM_PUSHBUTTON, -1},
    {L"Bass Freq", ROLE_SYSTEM_SLIDER, 0},
    {L"Bass Gain", ROLE_SYSTEM_SLIDER, 1},
    {L"Treb Freq", ROLE_SYSTEM_SLIDER, 2},
    {L"Treb Gain", ROLE_SYSTEM_SLIDER, 3},
    {L"Pre Amp", ROLE_SYSTEM_SLIDER, 4},
    {L"Enhanced Bass System", ROLE_SYSTEM_CHECKBUTTON, -1},
    {L"EBS Freq", ROLE_SYSTEM_SLIDER, 5},
    {L"EBS Gain", ROLE_SYSTEM_SLIDER, 6},
};
constexpr LONG switch_child = 9;
constexpr LONG bass_freq_child = 4;
constexpr LONG about_child = 1;
// The keyboard test's last Tab left the focus on EBS Gain.
constexpr LONG children_in_focus_before = 11;

// Another window of the reader's own in front, with the keyboard: our window
// loses it, as when the user switches to another program.
bool put_in_front(HWND front) {
  SetForegroundWindow(front);
  return pump_until([front] { return GetForegroundWindow() == front; });
}

// Every call that names a child, for the ids no child has.
using Call = HRESULT (*)(IAccessible*, VARIANT);
const struct {
  const char* name;
  Call call;
} child_calls[] = {
    {"get_accName", [](IAccessible* a, VARIANT c) { BSTR b = nullptr; HRESULT h = a->get_accName(c, &b); SysFreeString(b); return h; }},
    {"get_accValue", [](IAccessible* a, VARIANT c) { BSTR b = nullptr; HRESULT h = a->get_accValue(c, &b); SysFreeString(b); return h; }},
    {"get_accDescription", [](IAccessible* a, VARIANT c) { BSTR b = nullptr; HRESULT h = a->get_accDescription(c, &b); SysFreeString(b); return h; }},
    {"get_accRole", [](IAccessible* a, VARIANT c) { VARIANT v; VariantInit(&v); return a->get_accRole(c, &v); }},
    {"get_accState", [](IAccessible* a, VARIANT c) { VARIANT v; VariantInit(&v); return a->get_accState(c, &v); }},
    {"get_accHelp", [](IAccessible* a, VARIANT c) { BSTR b = nullptr; HRESULT h = a->get_accHelp(c, &b); SysFreeString(b); return h; }},
    {"get_accKeyboardShortcut", [](IAccessible* a, VARIANT c) { BSTR b = nullptr; HRESULT h = a->get_accKeyboardShortcut(c, &b); SysFreeString(b); return h; }},
    {"get_accDefaultAction", [](IAccessible* a, VARIANT c) { BSTR b = nullptr; HRESULT h = a->get_accDefaultAction(c, &b); SysFreeString(b); return h; }},
    {"accLocation", [](IAccessible* a, VARIANT c) { LONG l, t, w, h; return a->accLocation(&l, &t, &w, &h, c); }},
    {"accSelect", [](IAccessible* a, VARIANT c) { return a->accSelect(SELFLAG_TAKEFOCUS, c); }},
    {"accDoDefaultAction", [](IAccessible* a, VARIANT c) { return a->accDoDefaultAction(c); }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: screen_reader P1 .. P7 EBS\n");
    return 2;
  }
  int percent[7];
  for (int i = 0; i < 7; ++i) percent[i] = std::atoi(argv[1 + i]);
  const bool ebs_on = std::atoi(argv[8]) != 0;

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  watched = shown_window(202, 259);
  check(watched != nullptr, "the plug-in's main window is shown");
  if (!watched) return 1;
  DWORD process = 0;
  GetWindowThreadProcessId(watched, &process);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, on_event,
                                       process, 0, WINEVENT_OUTOFCONTEXT);
  check(hook != nullptr, "SetWinEventHook takes an out-of-context hook on the host's process");

  IAccessible* acc = nullptr;
  const HRESULT got = AccessibleObjectFromWindow(watched, OBJID_CLIENT, __uuidof(IAccessible),
                                                 reinterpret_cast<void**>(&acc));
  check(SUCCEEDED(got) && acc, "AccessibleObjectFromWindow gives the client area's object (hr " +
                                   std::to_string(static_cast<long>(got)) + ")");
  if (!acc) return 1;

  // The window's name: its text, which no caption shows, read through both objects.
  wchar_t title[64] = {};
  GetWindowTextW(watched, title, 64);
  check(std::wstring(title).rfind(L"Tesmar DSP v", 0) == 0, "the window is named '" + narrow(title) + "'");
  check(text_of(&IAccessible::get_accName, acc, CHILDID_SELF) == title, "the client area bears the window's name");

  LONG count = 0;
  const HRESULT counted = acc->get_accChildCount(&count);
  check(counted == S_OK && count == 11,
        "the client area has 11 children (" + std::to_string(count) + ")");
  check(number_of(&IAccessible::get_accRole, acc, CHILDID_SELF) == ROLE_SYSTEM_CLIENT,
        "the object itself is a client area");

  RECT window_box;
  GetWindowRect(watched, &window_box);
  for (LONG id = 1; id <= 11; ++id) {
    const Expected& e = children[id - 1];
    const std::string label = "child " + std::to_string(id) + " (" + narrow(e.name) + ")";
    const std::wstring name = text_of(&IAccessible::get_accName, acc, id);
    check(name == e.name, label + ": name '" + narrow(name) + "'");
    const LONG role = number_of(&IAccessible::get_accRole, acc, id);
    check(role == e.role, label + ": role " + std::to_string(role));
    const LONG state = number_of(&IAccessible::get_accState, acc, id);
    const bool checked = (state & STATE_SYSTEM_CHECKED) != 0;
    check(state >= 0 && (state & STATE_SYSTEM_FOCUSABLE) && checked == (id == switch_child && ebs_on),
          label + ": state 0x" + std::to_string(state));
    if (e.slider >= 0) {
      const std::wstring value = text_of(&IAccessible::get_accValue, acc, id);
      check(value == std::to_wstring(percent[e.slider]),
            label + ": value '" + narrow(value) + "', expected " + std::to_string(percent[e.slider]));
    } else {
      const std::wstring action = text_of(&IAccessible::get_accDefaultAction, acc, id);
      const std::wstring expected = id == switch_child ? L"Toggle" : L"Press";
      check(action == expected, label + ": default action '" + narrow(action) + "'");
    }
    LONG x = 0, y = 0, w = 0, h = 0;
    const HRESULT placed = acc->accLocation(&x, &y, &w, &h, child(id));
    check(placed == S_OK && x > window_box.left && y > window_box.top && x + w <= window_box.right &&
              y + h <= window_box.bottom && w > 0 && h > 0,
          label + ": on the screen at " + std::to_string(x) + "," + std::to_string(y) + " " +
              std::to_string(w) + "x" + std::to_string(h));
    // The corners of the place are the control's, the pixels just outside are not.
    const POINT inside[] = {{x, y}, {x + w - 1, y}, {x, y + h - 1}, {x + w - 1, y + h - 1}};
    const POINT outside[] = {{x - 1, y}, {x, y - 1}, {x + w, y + h - 1}, {x + w - 1, y + h}};
    std::string disagree;
    for (const POINT& p : inside) {
      VARIANT hit;
      VariantInit(&hit);
      if (acc->accHitTest(p.x, p.y, &hit) != S_OK || hit.vt != VT_I4 || hit.lVal != id)
        disagree += " " + std::to_string(p.x - window_box.left) + "," + std::to_string(p.y - window_box.top);
    }
    for (const POINT& p : outside) {
      VARIANT hit;
      VariantInit(&hit);
      if (acc->accHitTest(p.x, p.y, &hit) == S_OK && hit.vt == VT_I4 && hit.lVal == id)
        disagree += " " + std::to_string(p.x - window_box.left) + "," + std::to_string(p.y - window_box.top);
    }
    check(disagree.empty(), label + ": a hit test finds it at its place's corners and not beside them" +
                                (disagree.empty() ? "" : ", wrong at" + disagree));
  }
  LONG bx = 0, by = 0, bw = 0, bh = 0;
  acc->accLocation(&bx, &by, &bw, &bh, child(bass_freq_child));
  check(bx == window_box.left + 63 && by == window_box.top + 41 && bw == 127 && bh == 10,
        "Bass Freq, whose track is at the window's (62, 40), is found from (63, 41) over 127 x 10");

  // Ids of no child are refused by every call.
  std::string accepted;
  for (LONG bad : {12L, -1L}) {
    for (const auto& c : child_calls) {
      const HRESULT result = c.call(acc, child(bad));
      if (result != E_INVALIDARG) accepted += std::string(" ") + c.name + "(" + std::to_string(bad) + ")";
    }
  }
  check(accepted.empty(), "child ids 12 and -1 are refused by every call" +
                              (accepted.empty() ? "" : ": not by" + accepted));

  // The switch's default action turns it once the call has returned, and the
  // state-change event says so.
  LARGE_INTEGER started = now();
  check(acc->accDoDefaultAction(child(switch_child)) == S_OK, "the switch's default action is asked for");
  const double action_ms = milliseconds_since(started);
  check(pump_until([] { return last_state_child == switch_child; }),
        "EVENT_OBJECT_STATECHANGE for the switch");
  const LONG state = number_of(&IAccessible::get_accState, acc, switch_child);
  check(((state & STATE_SYSTEM_CHECKED) != 0) == !ebs_on, "the switch turned");
  started = now();
  number_of(&IAccessible::get_accRole, acc, switch_child);
  std::printf("info: the default action's call took %.1f ms, a plain read %.1f ms\n", action_ms,
              milliseconds_since(started));

  // Another program's window in front: the focus cannot be taken through the
  // object (the keys would not follow it), and nothing is announced. Coming back
  // to the window announces the control that has the focus, not Bass Freq.
  HWND front = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"reader's window", WS_POPUP | WS_VISIBLE, 0, 0, 40,
                               40, nullptr, nullptr, nullptr, nullptr);
  check(front && put_in_front(front), "the reader's own window is in front");
  forget_focus_events();
  VARIANT focus;
  VariantInit(&focus);
  check(acc->get_accFocus(&focus) == S_FALSE, "accFocus: the window has no focus");
  check(FAILED(acc->accSelect(SELFLAG_TAKEFOCUS, child(bass_freq_child))),
        "accSelect cannot take the focus from behind another program");
  check((number_of(&IAccessible::get_accState, acc, bass_freq_child) & STATE_SYSTEM_FOCUSED) == 0,
        "Bass Freq is not focused");
  SetForegroundWindow(watched);
  const bool announced_left = pump_until([] { return last_focus_child > 0; }) &&
                              focus_events.find(" 4") == std::string::npos &&
                              last_focus_child == children_in_focus_before;
  check(announced_left,
        "coming back to the window announces the control it left (focus events:" + focus_events + ")");

  // In front, the focus taken through the object lands on Bass Freq, announced.
  forget_focus_events();
  check(acc->accSelect(SELFLAG_TAKEFOCUS, child(bass_freq_child)) == S_OK, "accSelect takes the focus");
  const bool took = pump_until([] { return last_focus_child == bass_freq_child; });
  check(took, "EVENT_OBJECT_FOCUS for Bass Freq (focus events:" + focus_events + ")");
  check(acc->get_accFocus(&focus) == S_OK && focus.vt == VT_I4 && focus.lVal == bass_freq_child,
        "accFocus is Bass Freq");
  check((number_of(&IAccessible::get_accState, acc, bass_freq_child) & STATE_SYSTEM_FOCUSED) != 0,
        "Bass Freq is focused");
  PostMessageW(watched, WM_KEYDOWN, VK_RIGHT, 1);
  check(pump_until([] { return last_value_child == bass_freq_child; }),
        "EVENT_OBJECT_VALUECHANGE for Bass Freq after the Right key");
  const std::wstring value = text_of(&IAccessible::get_accValue, acc, bass_freq_child);
  check(value == std::to_wstring(percent[0] + 1), "Bass Freq now reads '" + narrow(value) + "'");

  // Away and back: Bass Freq is announced where the focus lands.
  check(put_in_front(front), "the reader's own window is in front again");
  forget_focus_events();
  SetForegroundWindow(watched);
  const bool announced_back = pump_until([] { return last_focus_child == bass_freq_child; });
  check(announced_back, "coming back to the window announces Bass Freq (focus events:" + focus_events + ")");
  if (front) DestroyWindow(front);

  // Space and Enter held on the switch: one turn per press, however long held.
  check(acc->accSelect(SELFLAG_TAKEFOCUS, child(switch_child)) == S_OK, "the switch takes the focus");
  const int changes_before = state_changes;
  for (WPARAM key : {VK_SPACE, VK_RETURN}) {
    PostMessageW(watched, WM_KEYDOWN, key, 1);
    for (int repeat = 0; repeat < 5; ++repeat) PostMessageW(watched, WM_KEYDOWN, key, 1 | (1 << 30));
  }
  // A Right key on the switch moves nothing; its value event would be Bass Freq's:
  // once the keys are through, the focus moves on and announces it.
  PostMessageW(watched, WM_KEYDOWN, VK_TAB, 1);
  check(pump_until([] { return last_focus_child == switch_child + 1; }), "the keys were handled");
  check(state_changes - changes_before == 2,
        "Space and Enter, each held for five repeats, turned the switch " +
            std::to_string(state_changes - changes_before) + " times (2 expected)");
  check(((number_of(&IAccessible::get_accState, acc, switch_child) & STATE_SYSTEM_CHECKED) != 0) == !ebs_on,
        "the switch stands as before the two presses");

  // The About button's default action opens the panel after the call; the panel
  // reads as its image does; a key closes it and the focus comes back, announced.
  started = now();
  check(acc->accDoDefaultAction(child(about_child)) == S_OK, "the About button's default action is asked for");
  std::printf("info: the About button's default action returned in %.1f ms\n", milliseconds_since(started));
  HWND panel = nullptr;
  check(pump_until([&panel] { return (panel = shown_window(147, 171)) != nullptr; }), "the about panel opens");
  IAccessible* about = nullptr;
  if (panel)
    AccessibleObjectFromWindow(panel, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&about));
  const std::wstring about_name = about ? text_of(&IAccessible::get_accName, about, CHILDID_SELF) : L"";
  const std::wstring about_lines = about ? text_of(&IAccessible::get_accDescription, about, CHILDID_SELF) : L"";
  check(about_name == L"About Tesmar DSP", "the panel is named '" + narrow(about_name) + "'");
  check(about_lines.rfind(title, 0) == 0 && about_lines.find(L"www.") != std::wstring::npos,
        "the panel's description is its lines: '" + narrow(about_lines) + "'");
  if (about) about->Release();
  forget_focus_events();
  if (panel) PostMessageW(panel, WM_KEYDOWN, VK_ESCAPE, 1);
  check(pump_until([] { return shown_window(147, 171) == nullptr; }), "Escape closes the panel");
  const bool announced_after_panel = pump_until([] { return last_focus_child == switch_child + 1; });
  check(announced_after_panel,
        "back from the panel, the focused control is announced (focus events:" + focus_events + ")");

  acc->Release();
  if (hook) UnhookWinEvent(hook);
  CoUninitialize();
  std::printf("%d check(s) failed\n", failures);
  return failures ? 1 : 0;
}
