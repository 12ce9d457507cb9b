// What a screen reader finds in the plug-in's main window, read from another
// process the way readers read it: AccessibleObjectFromWindow on the window's
// client area, then each child's role, name, value, state, place and default
// action; the switch's default action; and the events for value, state and
// focus changes, seen through an out-of-context SetWinEventHook.
//
// usage: screen_reader.exe P1 .. P7 EBS
//   the seven percentages the sliders should show and the switch's state (0 or 1).
// Prints one "ok:" or "FAIL:" line per check; exits 1 after any failure. Leaves
// the window with the switch turned once and Bass Freq one percent higher.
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

struct Search {
  HWND found = nullptr;
};
BOOL CALLBACK find_main(HWND window, LPARAM data) {
  RECT r;
  if (IsWindowVisible(window) && GetWindowRect(window, &r) && r.right - r.left == 202 &&
      r.bottom - r.top == 259) {
    reinterpret_cast<Search*>(data)->found = window;
    return FALSE;
  }
  return TRUE;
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

// The events the hook saw for the window's client area: the last child of each kind.
HWND watched = nullptr;
LONG last_value_child = 0, last_state_child = 0, last_focus_child = 0;
void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG id, DWORD, DWORD) {
  if (window != watched || object != OBJID_CLIENT) return;
  if (event == EVENT_OBJECT_VALUECHANGE) last_value_child = id;
  if (event == EVENT_OBJECT_STATECHANGE) last_state_child = id;
  if (event == EVENT_OBJECT_FOCUS) last_focus_child = id;
}

// Delivers the hook's calls until seen() holds, for at most the bound.
template <class Condition>
bool pump_until(Condition seen) {
  const DWORD start = GetTickCount();
  while (!seen()) {
    if (GetTickCount() - start > 60000) return false;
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
  Search search;
  EnumWindows(find_main, reinterpret_cast<LPARAM>(&search));
  check(search.found != nullptr, "the plug-in's main window is shown");
  if (!search.found) return 1;
  watched = search.found;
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

  LONG count = 0;
  check(acc->get_accChildCount(&count) == S_OK && count == 11,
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
  }
  LONG bx = 0, by = 0, bw = 0, bh = 0;
  acc->accLocation(&bx, &by, &bw, &bh, child(bass_freq_child));
  check(bx == window_box.left + 62 && by == window_box.top + 40 && bw == 127 && bh == 10,
        "Bass Freq stands at the window's (62, 40), 127 x 10");
  VARIANT hit;
  VariantInit(&hit);
  check(acc->accHitTest(bx + 20, by + 5, &hit) == S_OK && hit.vt == VT_I4 && hit.lVal == bass_freq_child,
        "a hit test on the Bass Freq track finds it");

  // The switch's default action turns it, and the state-change event says so.
  check(acc->accDoDefaultAction(child(switch_child)) == S_OK, "the switch's default action is done");
  const LONG state = number_of(&IAccessible::get_accState, acc, switch_child);
  check(((state & STATE_SYSTEM_CHECKED) != 0) == !ebs_on, "the switch turned");
  check(pump_until([] { return last_state_child == switch_child; }),
        "EVENT_OBJECT_STATECHANGE for the switch");

  // Focus to Bass Freq through the object, then a Right key: the value changes by 1 %.
  check(acc->accSelect(SELFLAG_TAKEFOCUS, child(bass_freq_child)) == S_OK, "accSelect takes the focus");
  check(pump_until([] { return last_focus_child == bass_freq_child; }), "EVENT_OBJECT_FOCUS for Bass Freq");
  PostMessageW(watched, WM_KEYDOWN, VK_RIGHT, 1);
  check(pump_until([] { return last_value_child == bass_freq_child; }),
        "EVENT_OBJECT_VALUECHANGE for Bass Freq after the Right key");
  const std::wstring value = text_of(&IAccessible::get_accValue, acc, bass_freq_child);
  check(value == std::to_wstring(percent[0] + 1), "Bass Freq now reads '" + narrow(value) + "'");

  acc->Release();
  if (hook) UnhookWinEvent(hook);
  CoUninitialize();
  std::printf("%d check(s) failed\n", failures);
  return failures ? 1 : 0;
}
