/*
 * Loads the COM and accessibility functions it needs at first use, joins the calling thread to a
 * single-threaded apartment once, and asks the window for its client IAccessible.
 * read_as_screen_reader walks children 1 to the child count, recording slider values and the check
 * button's state; turn_switch_as_screen_reader does the default action of a check button.
 * hold_as_screen_reader and ask_after_window_gone keep an object past its window and report calls
 * answering with anything but a disconnection error. reader_can_visit caps how many distinct
 * window threads this process reads.
 */
#include "tools/dsp_host/check_tools/screen_reader_driver.h"

#include <oleacc.h>

namespace {

// A reader's libraries, loaded at the first visit and kept: dsp_host's own
// imports stay those of the player, and its other commands start no faster or
// slower for them.
struct ReaderLibrary {
  HRESULT(WINAPI* co_initialize_ex)(void*, DWORD) = nullptr;
  void(WINAPI* sys_free_string)(BSTR) = nullptr;
  HRESULT(WINAPI* accessible_object_from_window)(HWND, DWORD, REFIID, void**) = nullptr;
};

template <class Function>
void find(const wchar_t* library, const char* name, Function& function) {
  // The module is never freed here, so the function pointer stays usable for the rest of the
  // process.
  HMODULE module = LoadLibraryW(library);
  function = module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                    : nullptr;
}

const ReaderLibrary& reader_library() {
  // A function-local static, built once on the first call; a library or export not found leaves
  // its pointer null.
  static const ReaderLibrary library = [] {
    ReaderLibrary l;
    find(L"ole32.dll", "CoInitializeEx", l.co_initialize_ex);
    find(L"oleaut32.dll", "SysFreeString", l.sys_free_string);
    find(L"oleacc.dll", "AccessibleObjectFromWindow", l.accessible_object_from_window);
    return l;
  }();
  return library;
}

// One apartment for this thread, kept for the life of the process.
bool join_apartment() {
  // thread_local, so each calling thread joins an apartment of its own.
  static thread_local bool joined = false;
  const ReaderLibrary& library = reader_library();
  if (!library.co_initialize_ex || !library.sys_free_string || !library.accessible_object_from_window)
    return false;
  // A failed join leaves joined false and is tried again on the next call; true is returned
  // whenever all three functions were found.
  if (!joined) joined = SUCCEEDED(library.co_initialize_ex(nullptr, COINIT_APARTMENTTHREADED));
  return true;
}

// Children are numbered from 1; the id 0 would name the object itself.
VARIANT child(LONG id) {
  VARIANT v = {};
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

LONG number(IAccessible* acc, LONG id, bool role) {
  VARIANT v = {};
  const HRESULT got = role ? acc->get_accRole(child(id), &v) : acc->get_accState(child(id), &v);
  // -1 when the call fails or the answer is not a VT_I4.
  return got == S_OK && v.vt == VT_I4 ? v.lVal : -1;
}

IAccessible* client_object(HWND main) {
  // Past Wine's limit a reader would hang: it is refused instead.
  if (!reader_can_visit(main) || !join_apartment()) return nullptr;
  IAccessible* acc = nullptr;
  if (FAILED(reader_library().accessible_object_from_window(main, OBJID_CLIENT, __uuidof(IAccessible),
                                                            reinterpret_cast<void**>(&acc))))
    return nullptr;
  return acc;
}

}  // namespace

bool reader_can_visit(HWND main) {
  static DWORD threads_read[reader_threads_per_process];
  static int count = 0;
  // Keyed by the window's thread, not the window: two windows of one thread take one slot.
  const DWORD thread = GetWindowThreadProcessId(main, nullptr);
  for (int i = 0; i < count; ++i) {
    if (threads_read[i] == thread) return true;
  }
  // With 48 threads recorded, a new thread is refused while every recorded one still passes.
  if (count == reader_threads_per_process) return false;
  threads_read[count++] = thread;
  return true;
}

bool read_as_screen_reader(HWND main, ReaderView& view) {
  view = ReaderView();
  IAccessible* acc = client_object(main);
  if (!acc) return false;
  LONG count = 0;
  // When the count cannot be had it stays 0: no child is read, children stays 0, and the result is
  // still true.
  if (acc->get_accChildCount(&count) == S_OK) view.children = count;
  for (LONG id = 1; id <= count; ++id) {
    const LONG role = number(acc, id, true);
    // At most slider_count sliders are recorded; a later slider matches neither branch.
    if (role == ROLE_SYSTEM_SLIDER && view.sliders < slider_count) {
      BSTR value = nullptr;
      if (acc->get_accValue(child(id), &value) == S_OK && value) {
        // The leading decimal digits are read, so "42" and "42%" both give 42; no leading digits
        // give 0.
        view.percent[view.sliders] = static_cast<int>(wcstol(value, nullptr, 10));
        reader_library().sys_free_string(value);
      }
      // Counted even when no value came, so later values keep their reading position and the
      // missing one stays 0.
      ++view.sliders;
    } else if (role == ROLE_SYSTEM_CHECKBUTTON) {
      view.switch_found = true;
      view.switch_on = (number(acc, id, false) & STATE_SYSTEM_CHECKED) != 0;
    }
  }
  acc->Release();
  return true;
}

bool turn_switch_as_screen_reader(HWND main) {
  IAccessible* acc = client_object(main);
  if (!acc) return false;
  LONG count = 0;
  bool done = false;
  acc->get_accChildCount(&count);
  for (LONG id = 1; id <= count && !done; ++id) {
    // Stops at the first check button whose action succeeds; one whose action fails lets the
    // search go on.
    if (number(acc, id, true) == ROLE_SYSTEM_CHECKBUTTON) done = acc->accDoDefaultAction(child(id)) == S_OK;
  }
  acc->Release();
  return done;
}

IAccessible* hold_as_screen_reader(HWND main) { return client_object(main); }

std::string ask_after_window_gone(IAccessible* held) {
  if (!held) return "no object was held";
  // The object cut off, or (Wine, once the window's thread has ended with its
  // apartment) the interface no longer known there.
  const auto disconnected = [](HRESULT h) {
    return h == CO_E_OBJNOTCONNECTED || h == RPC_E_DISCONNECTED || h == RPC_E_SERVER_DIED ||
           h == RPC_E_SERVER_DIED_DNE || h == HRESULT_FROM_WIN32(RPC_S_UNKNOWN_IF);
  };
  std::string answered;
  const auto ask = [&](const char* what, HRESULT h) {
    char code[16];
    wsprintfA(code, " 0x%08lX", static_cast<unsigned long>(h));
    // Only calls answering with something other than a disconnection are kept, so an S_OK from
    // get_accName adds " get_accName 0x00000000".
    if (!disconnected(h)) answered += std::string(" ") + what + code;
  };
  LONG count = 0;
  ask("get_accChildCount", held->get_accChildCount(&count));
  BSTR text = nullptr;
  ask("get_accName", held->get_accName(child(1), &text));
  // Any string the call returned is freed whatever the result.
  if (text) reader_library().sys_free_string(text);
  text = nullptr;
  ask("get_accDescription", held->get_accDescription(child(1), &text));
  if (text) reader_library().sys_free_string(text);
  VARIANT v = {};
  ask("get_accState", held->get_accState(child(1), &v));
  ask("accDoDefaultAction", held->accDoDefaultAction(child(1)));
  // Released on every path with a held object: the caller hands over its reference.
  held->Release();
  return answered;
}
