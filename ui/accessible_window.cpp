#include "ui/accessible_window.h"

#include <ole2.h>
#include <oleacc.h>

#include <new>

#include "ui/about_window.h"
#include "ui/accessibility_library.h"
#include "ui/keyboard_focus.h"
#include "ui/main_window.h"
#include "ui/reading_order.h"
#include "ui/window_model.h"
#include "ui/window_scale.h"

namespace {

// A non-negative number in decimal, written into digits (12 characters).
const wchar_t* decimal(int n, wchar_t* digits) {
  wchar_t* at = digits + 11;
  *at = L'\0';
  do {
    *--at = static_cast<wchar_t>(L'0' + n % 10);
    n /= 10;
  } while (n > 0 && at > digits);
  return at;
}

// "0" .. "100" and nothing else.
bool parse_percent(const wchar_t* text, int& percent) {
  percent = 0;
  if (!*text) return false;
  for (; *text; ++text) {
    if (*text < L'0' || *text > L'9' || percent > 100) return false;
    percent = percent * 10 + (*text - L'0');
  }
  return percent <= 100;
}

// What accSelect may be asked: nothing here is selectable, so only the focus
// can be taken; these pairs contradict each other.
constexpr LONG selection_flags =
    SELFLAG_TAKESELECTION | SELFLAG_EXTENDSELECTION | SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION;
bool valid_select_flags(LONG flags) {
  const auto both = [flags](LONG a, LONG b) { return (flags & a) && (flags & b); };
  return (flags & ~SELFLAG_VALID) == 0 && !both(SELFLAG_ADDSELECTION, SELFLAG_REMOVESELECTION) &&
         !both(SELFLAG_TAKESELECTION,
               SELFLAG_ADDSELECTION | SELFLAG_REMOVESELECTION | SELFLAG_EXTENDSELECTION);
}

// Gives control the focus with the window taking the keyboard, where the system
// lets a reader's call do so: while a window of this thread (the main window or
// the about panel) is in front. Keys follow the focus only in the foreground
// window, and bringing ours forward from behind another program's is the
// user's to do (the system and window managers refuse or undo it). Otherwise
// the focus stays where it was and nothing is announced.
HRESULT take_focus(Component* control) {
  const HWND front = GetForegroundWindow();
  if (!IsWindowVisible(main_window) || !IsWindowEnabled(main_window) || !front ||
      GetWindowThreadProcessId(front, nullptr) != GetCurrentThreadId())
    return E_FAIL;
  Component* before = main_window_state.focused_control;
  move_focus_mark(main_window_state, control);
  if (GetFocus() == main_window) {
    announce_focus(main_window_state);
    return S_OK;
  }
  SetFocus(main_window);  // whose WM_SETFOCUS announces the control
  if (GetFocus() == main_window) return S_OK;
  move_focus_mark(main_window_state, before);
  return E_FAIL;
}

// A window's client area for readers: for the main window its controls as
// simple children numbered in reading order; for the about panel its text.
// Every call arrives on the windows' thread (the object lives in its
// single-threaded apartment); once the window goes it answers nothing.
class AccessibleWindow final : public IAccessible {
 public:
  AccessibleWindow(HWND window, IAccessible* standard, const wchar_t* description)
      : window_(window), standard_(standard), description_(description) {}

  // The window is going: drop the system's object, answer no more.
  void disconnect() {
    connected_ = false;
    if (standard_) standard_->Release();
    standard_ = nullptr;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      disconnect();
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  // Readers ask the IAccessible methods directly, never through IDispatch.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    return standard_ ? standard_->get_accParent(parent) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    Component* order[max_controls];
    if (has_controls()) *count = controls_in_reading_order(main_window_state, order, max_controls);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    // The controls are simple elements: the parent answers for them.
    return control ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    // The window's own name is its text, which the system's object reads.
    if (!control) return standard_ ? standard_->get_accName(child, name) : S_FALSE;
    return text(control->facts().name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK || !control) return found != S_OK ? found : S_FALSE;
    const ControlFacts facts = control->facts();
    if (facts.value < 0) return S_FALSE;
    wchar_t digits[12];
    return text(decimal(facts.value, digits), value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    return !control && description_ ? text(description_, out) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    role->vt = VT_EMPTY;
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    if (!control) return number(ROLE_SYSTEM_CLIENT, role);
    switch (control->facts().role) {
      case ControlRole::slider:
        return number(ROLE_SYSTEM_SLIDER, role);
      case ControlRole::push_button:
        return number(ROLE_SYSTEM_PUSHBUTTON, role);
      case ControlRole::check_button:
        return number(ROLE_SYSTEM_CHECKBUTTON, role);
      default:
        return number(ROLE_SYSTEM_GRAPHIC, role);
    }
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    state->vt = VT_EMPTY;
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    if (!control) return standard_ ? standard_->get_accState(child, state) : number(0, state);
    LONG bits = STATE_SYSTEM_FOCUSABLE;
    if (control == main_window_state.focused_control && GetFocus() == window_) bits |= STATE_SYSTEM_FOCUSED;
    if (control->facts().checked) bits |= STATE_SYSTEM_CHECKED;
    if (!IsWindowVisible(window_)) bits |= STATE_SYSTEM_INVISIBLE;
    return number(bits, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return nothing(child, out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (!topic) return E_POINTER;
    *topic = 0;
    return nothing(child, file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return nothing(child, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    focus->vt = VT_EMPTY;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    if (GetFocus() != window_) return S_FALSE;
    const LONG child = has_controls() ? child_id_of(main_window_state, main_window_state.focused_control) : 0;
    return number(child ? child : CHILDID_SELF, focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    selection->vt = VT_EMPTY;
    return connected_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK || !control) return found != S_OK ? found : S_FALSE;
    const wchar_t* words = control->facts().default_action;
    return words ? text(words, action) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    // The window itself is the system's to select and focus.
    if (!control) return standard_ ? standard_->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
    if (!valid_select_flags(flags)) return E_INVALIDARG;
    if (flags & selection_flags) return DISP_E_MEMBERNOTFOUND;
    return flags & SELFLAG_TAKEFOCUS ? take_focus(control) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    RECT box;
    if (!control) {
      if (standard_) return standard_->accLocation(left, top, width, height, child);
      GetClientRect(window_, &box);
    } else {
      // The pixels the pointer finds the control at: its hit test leaves out the
      // first column and row and takes in the column and row after its size.
      // Each skin pixel is main_window_view.scale pixels on the screen.
      const int s = main_window_view.scale;
      box = {(control->x + 1) * s, (control->y + 1) * s, (control->x + 1 + control->width) * s,
             (control->y + 1 + control->height) * s};
    }
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&box), 2);
    *left = box.left;
    *top = box.top;
    *width = box.right - box.left;
    *height = box.bottom - box.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    end->vt = VT_EMPTY;
    Component* control;
    const HRESULT found = resolve(start, control);
    if (found != S_OK) return found;
    Component* order[max_controls];
    const LONG count = has_controls() ? controls_in_reading_order(main_window_state, order, max_controls) : 0;
    LONG to = 0;
    if (!control) {
      if (direction == NAVDIR_FIRSTCHILD) to = 1;
      if (direction == NAVDIR_LASTCHILD) to = count;
      if (!to && standard_) return standard_->accNavigate(direction, start, end);
    } else {
      const LONG from = child_id_of(main_window_state, control);
      if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) to = from + 1;
      if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP || direction == NAVDIR_LEFT) to = from - 1;
    }
    return to >= 1 && to <= count ? number(to, end) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    if (!child) return E_POINTER;
    child->vt = VT_EMPTY;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    POINT point = {x, y};
    ScreenToClient(window_, &point);
    RECT client;
    GetClientRect(window_, &client);
    if (!PtInRect(&client, point)) return S_FALSE;
    Component* control = has_controls() ? find_control_at(main_window_state, to_skin_pixel(point.x, main_window_view.scale),
                                                          to_skin_pixel(point.y, main_window_view.scale))
                                        : nullptr;
    const LONG id = control ? child_id_of(main_window_state, control) : 0;
    return number(id ? id : CHILDID_SELF, child);
  }
  // The action is posted and done once the reader's call has returned: a reader
  // waits for nothing, and a panel or a browser never opens inside its call.
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    if (!control || !control->facts().default_action) return DISP_E_MEMBERNOTFOUND;
    return PostMessageW(window_, default_action_request, static_cast<WPARAM>(child.lVal), 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR) override {
    Component* control;
    const HRESULT found = resolve(child, control);
    return found != S_OK ? found : E_NOTIMPL;
  }
  // A reader may set a slider's percentage: a keyboard step of the difference.
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    Component* control;
    const HRESULT found = resolve(child, control);
    if (found != S_OK) return found;
    if (!control || !value) return E_INVALIDARG;
    const ControlFacts facts = control->facts();
    int percent = 0;
    if (facts.role != ControlRole::slider || !parse_percent(value, percent)) return E_INVALIDARG;
    control->step_value(percent - facts.value);
    return S_OK;
  }

 private:
  ~AccessibleWindow() = default;

  bool has_controls() const { return window_ == main_window; }
  static bool is_self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  // What a child id names: S_OK with the control, or with none for the object
  // itself; an error for an id of nothing here or once the window is gone.
  HRESULT resolve(const VARIANT& child, Component*& control) const {
    control = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    if (is_self(child)) return S_OK;
    if (child.vt == VT_I4 && has_controls()) control = control_of_child(main_window_state, child.lVal);
    return control ? S_OK : E_INVALIDARG;
  }
  static HRESULT number(LONG n, VARIANT* out) {
    out->vt = VT_I4;
    out->lVal = n;
    return S_OK;
  }
  static HRESULT text(const wchar_t* words, BSTR* out) {
    *out = accessibility_library.sys_alloc_string(words);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  // No text of this kind for anything here.
  HRESULT nothing(const VARIANT& child, BSTR* out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    Component* control;
    const HRESULT found = resolve(child, control);
    return found != S_OK ? found : S_FALSE;
  }

  LONG references_ = 1;
  bool connected_ = true;
  HWND window_;
  IAccessible* standard_;       // the system's own object for the client area, or none
  const wchar_t* description_;  // the window's own description, or none
};

// Each window's object, handed to readers and held by us until the window goes.
struct ReaderSlot {
  bool open = false;  // from the window's creation to the start of its destruction
  AccessibleWindow* object = nullptr;
};
ReaderSlot main_slot, about_slot;

ReaderSlot* slot_of(HWND window) {
  if (!window) return nullptr;
  if (window == main_window) return &main_slot;
  if (window == about_window) return &about_slot;
  return nullptr;
}

void cut_off(ReaderSlot& slot) {
  slot.open = false;
  if (!slot.object) return;
  slot.object->disconnect();
  // Readers still holding the object lose it now, not after the code is gone.
  accessibility_library.co_disconnect_object(slot.object, 0);
  slot.object->Release();
  slot.object = nullptr;
}

}  // namespace

void open_to_readers(HWND window) {
  if (ReaderSlot* slot = slot_of(window)) slot->open = true;
}

void close_to_readers(HWND window) {
  if (ReaderSlot* slot = slot_of(window)) cut_off(*slot);
}

LRESULT answer_accessibility_request(HWND window, WPARAM wparam, LPARAM lparam) {
  ReaderSlot* slot = slot_of(window);
  // A closing window makes nothing again: no COM, no object on a thread about to end.
  if (static_cast<LONG>(lparam) != OBJID_CLIENT || !slot || !slot->open) return 0;
  if (!slot->object) {
    if (!load_accessibility_library()) return 0;
    // What the system supplies for the client area itself (its parent, place and
    // name); without it the object answers those on its own.
    IAccessible* standard = nullptr;
    if (FAILED(accessibility_library.create_std_accessible_object(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                                  reinterpret_cast<void**>(&standard))))
      standard = nullptr;
    slot->object =
        new (std::nothrow) AccessibleWindow(window, standard, slot == &about_slot ? about_text : nullptr);
    if (!slot->object) {
      if (standard) standard->Release();
      return 0;
    }
  }
  const LRESULT answer =
      accessibility_library.lresult_from_object(__uuidof(IAccessible), wparam, slot->object);
  return answer > 0 ? answer : 0;
}

INT_PTR answer_accessibility_request_in_dialog(HWND window, WPARAM wparam, LPARAM lparam) {
  const LRESULT answer = answer_accessibility_request(window, wparam, lparam);
  if (!answer) return FALSE;
  SetWindowLongPtrW(window, DWLP_MSGRESULT, answer);
  return TRUE;
}

void do_default_action(WPARAM child_id) {
  Component* control = control_of_child(main_window_state, static_cast<LONG>(child_id));
  if (control && control->facts().default_action) control->activate();
}

void release_accessibility() {
  cut_off(about_slot);
  cut_off(main_slot);
}

void unload_accessibility_libraries() {
  if (accessibility_library.loaded) unload_accessibility_library();
}
