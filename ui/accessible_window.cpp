#include "ui/accessible_window.h"

#include <ole2.h>
#include <oleacc.h>

#include <initializer_list>
#include <new>

#include "ui/control_events.h"
#include "ui/keyboard_focus.h"
#include "ui/main_window.h"
#include "ui/mouse_router.h"

namespace {

// What the first request loads, and what the window's destruction unloads again.
struct Library {
  HMODULE ole32 = nullptr;
  HMODULE oleaut32 = nullptr;
  HMODULE oleacc = nullptr;
  HRESULT(WINAPI* co_initialize_ex)(void*, DWORD) = nullptr;
  void(WINAPI* co_uninitialize)() = nullptr;
  HRESULT(WINAPI* co_disconnect_object)(IUnknown*, DWORD) = nullptr;
  BSTR(WINAPI* sys_alloc_string)(const OLECHAR*) = nullptr;
  LRESULT(WINAPI* lresult_from_object)(REFIID, WPARAM, IUnknown*) = nullptr;
  HRESULT(WINAPI* create_std_accessible_object)(HWND, LONG, REFIID, void**) = nullptr;
  bool com_initialised = false;
  bool loaded = false;
};
Library library;

template <class Function>
bool find(HMODULE module, const char* name, Function& function) {
  function =
      module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  return function != nullptr;
}

void unload_library() {
  if (library.com_initialised) library.co_uninitialize();
  for (HMODULE module : {library.oleacc, library.oleaut32, library.ole32}) {
    if (module) FreeLibrary(module);
  }
  library = Library();
}

// Loads the three libraries and starts COM on this (the window's) thread.
bool load_library() {
  if (library.loaded) return true;
  library.ole32 = LoadLibraryW(L"ole32.dll");
  library.oleaut32 = library.ole32 ? LoadLibraryW(L"oleaut32.dll") : nullptr;
  library.oleacc = library.oleaut32 ? LoadLibraryW(L"oleacc.dll") : nullptr;
  const bool found = find(library.ole32, "CoInitializeEx", library.co_initialize_ex) &&
                     find(library.ole32, "CoUninitialize", library.co_uninitialize) &&
                     find(library.ole32, "CoDisconnectObject", library.co_disconnect_object) &&
                     find(library.oleaut32, "SysAllocString", library.sys_alloc_string) &&
                     find(library.oleacc, "LresultFromObject", library.lresult_from_object) &&
                     find(library.oleacc, "CreateStdAccessibleObject", library.create_std_accessible_object);
  if (!found) {
    unload_library();
    return false;
  }
  const HRESULT started = library.co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED);
  library.com_initialised = SUCCEEDED(started);  // else a host's COM of another model runs here
  library.loaded = true;
  return true;
}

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

// The client area: the window's controls as simple children, numbered in
// reading order. Every call arrives on the window's thread (the object lives in
// its single-threaded apartment); once the window is gone it answers nothing.
class AccessibleWindow final : public IAccessible {
 public:
  explicit AccessibleWindow(IAccessible* standard) : standard_(standard) {}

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
    Component* order[max_controls];
    *count = connected_ ? controls_in_reading_order(order, max_controls) : 0;
    return connected_ ? S_OK : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    // The controls are simple elements: the parent answers for them.
    return control_of(child) ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    if (is_self(child)) return standard_ ? standard_->get_accName(child, name) : S_FALSE;
    Component* control = control_of(child);
    if (!control) return E_INVALIDARG;
    return text(control->facts().name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    if (is_self(child)) return S_FALSE;
    Component* control = control_of(child);
    if (!control) return E_INVALIDARG;
    const ControlFacts facts = control->facts();
    if (facts.value < 0) return S_FALSE;
    wchar_t digits[12];
    return text(decimal(facts.value, digits), value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* out) override { return nothing(out); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    role->vt = VT_EMPTY;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    if (is_self(child)) return number(ROLE_SYSTEM_CLIENT, role);
    Component* control = control_of(child);
    if (!control) return E_INVALIDARG;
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
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    if (is_self(child)) return standard_ ? standard_->get_accState(child, state) : number(0, state);
    Component* control = control_of(child);
    if (!control) return E_INVALIDARG;
    LONG bits = STATE_SYSTEM_FOCUSABLE;
    if (control == focused_control && GetFocus() == main_window) bits |= STATE_SYSTEM_FOCUSED;
    if (control->facts().checked) bits |= STATE_SYSTEM_CHECKED;
    if (!IsWindowVisible(main_window)) bits |= STATE_SYSTEM_INVISIBLE;
    return number(bits, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return nothing(out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (topic) *topic = 0;
    return nothing(file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override { return nothing(out); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    focus->vt = VT_EMPTY;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    if (GetFocus() != main_window) return S_FALSE;
    const LONG child = child_id_of(focused_control);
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
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    if (is_self(child)) return S_FALSE;
    Component* control = control_of(child);
    if (!control) return E_INVALIDARG;
    const wchar_t* words = control->facts().default_action;
    return words ? text(words, action) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    Component* control = control_of(child);
    if (!control) return E_INVALIDARG;
    if (flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;  // nothing here is selectable
    focus_on(control);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    RECT box;
    if (is_self(child)) {
      if (standard_) return standard_->accLocation(left, top, width, height, child);
      GetClientRect(main_window, &box);
    } else if (Component* control = control_of(child)) {
      box = {control->x, control->y, control->x + control->width, control->y + control->height};
    } else {
      return E_INVALIDARG;
    }
    MapWindowPoints(main_window, nullptr, reinterpret_cast<POINT*>(&box), 2);
    *left = box.left;
    *top = box.top;
    *width = box.right - box.left;
    *height = box.bottom - box.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    end->vt = VT_EMPTY;
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    Component* order[max_controls];
    const LONG count = controls_in_reading_order(order, max_controls);
    LONG to = 0;
    if (is_self(start)) {
      if (direction == NAVDIR_FIRSTCHILD) to = 1;
      if (direction == NAVDIR_LASTCHILD) to = count;
      if (!to && standard_) return standard_->accNavigate(direction, start, end);
    } else {
      const LONG from = child_id_of(control_of(start));
      if (!from) return E_INVALIDARG;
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
    ScreenToClient(main_window, &point);
    RECT client;
    GetClientRect(main_window, &client);
    if (!PtInRect(&client, point)) return S_FALSE;
    const LONG id = child_id_of(find_control_at(point.x, point.y));
    return number(id ? id : CHILDID_SELF, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    Component* control = control_of(child);
    if (!control) return is_self(child) ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
    if (!control->facts().default_action) return DISP_E_MEMBERNOTFOUND;
    control->activate();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  // A reader may set a slider's percentage: a keyboard step of the difference.
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    if (!connected_) return CO_E_OBJNOTCONNECTED;
    Component* control = control_of(child);
    if (!control || !value) return E_INVALIDARG;
    const ControlFacts facts = control->facts();
    int percent = 0;
    if (facts.role != ControlRole::slider || !parse_percent(value, percent)) return E_INVALIDARG;
    control->step_value(percent - facts.value);
    return S_OK;
  }

 private:
  ~AccessibleWindow() = default;

  static bool is_self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  static Component* control_of(const VARIANT& child) {
    return child.vt == VT_I4 ? control_of_child(child.lVal) : nullptr;
  }
  static HRESULT number(LONG n, VARIANT* out) {
    out->vt = VT_I4;
    out->lVal = n;
    return S_OK;
  }
  static HRESULT text(const wchar_t* words, BSTR* out) {
    *out = library.sys_alloc_string(words);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT nothing(BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_FALSE;
  }

  LONG references_ = 1;
  bool connected_ = true;
  IAccessible* standard_;  // the system's own object for the client area, or none
};

// The one object handed to readers; ours holds a reference until the window goes.
AccessibleWindow* window_object = nullptr;

}  // namespace

LRESULT answer_accessibility_request(HWND window, WPARAM wparam, LPARAM lparam) {
  if (static_cast<LONG>(lparam) != OBJID_CLIENT || window != main_window) return 0;
  if (!window_object) {
    if (!load_library()) return 0;
    // What the system supplies for the client area itself (its parent, place and
    // name); without it the object answers those on its own.
    IAccessible* standard = nullptr;
    if (FAILED(library.create_std_accessible_object(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&standard))))
      standard = nullptr;
    window_object = new (std::nothrow) AccessibleWindow(standard);
    if (!window_object) {
      if (standard) standard->Release();
      return 0;
    }
  }
  const LRESULT answer = library.lresult_from_object(__uuidof(IAccessible), wparam, window_object);
  return answer > 0 ? answer : 0;
}

void release_accessibility() {
  if (window_object) {
    window_object->disconnect();
    // Readers still holding the object lose it now, not after the code is gone.
    library.co_disconnect_object(window_object, 0);
    window_object->Release();
    window_object = nullptr;
  }
}

void unload_accessibility_libraries() {
  if (library.loaded) unload_library();
}
