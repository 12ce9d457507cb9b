/*
 * Reads and works the plug-in's main window as a screen reader would, through the accessible
 * object of its client area. read_as_screen_reader collects slider values and the switch state;
 * turn_switch_as_screen_reader presses the first check button whose default action succeeds.
 */
#include "tools/dsp_host/screen_reader_driver.h"

#include <oleacc.h>

namespace {

// One apartment for this thread, kept for the life of the process.
void join_apartment() {
  static thread_local bool joined = false;
  // If joining fails, joined stays false and the next call tries again.
  if (!joined) joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

VARIANT child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

LONG number(IAccessible* acc, LONG id, bool role) {
  VARIANT v;
  VariantInit(&v);
  const HRESULT got = role ? acc->get_accRole(child(id), &v) : acc->get_accState(child(id), &v);
  // -1 marks a failed or non-integer answer.
  return got == S_OK && v.vt == VT_I4 ? v.lVal : -1;
}

IAccessible* client_object(HWND main) {
  join_apartment();
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(main, OBJID_CLIENT, __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&acc))))
    return nullptr;
  return acc;
}

}  // namespace

bool read_as_screen_reader(HWND main, ReaderView& view) {
  view = ReaderView();
  IAccessible* acc = client_object(main);
  if (!acc) return false;
  LONG count = 0;
  if (acc->get_accChildCount(&count) == S_OK) view.children = count;
  // Children are numbered from 1. Sliders fill percent in the order met, up to slider_count, and
  // one whose value cannot be read still takes its slot; wcstol takes the leading number, so a
  // value of 75% gives 75.
  for (LONG id = 1; id <= count; ++id) {
    const LONG role = number(acc, id, true);
    if (role == ROLE_SYSTEM_SLIDER && view.sliders < slider_count) {
      BSTR value = nullptr;
      if (acc->get_accValue(child(id), &value) == S_OK && value) {
        view.percent[view.sliders] = static_cast<int>(wcstol(value, nullptr, 10));
        SysFreeString(value);
      }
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
    if (number(acc, id, true) == ROLE_SYSTEM_CHECKBUTTON) done = acc->accDoDefaultAction(child(id)) == S_OK;
  }
  acc->Release();
  return done;
}
