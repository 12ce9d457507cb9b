// The system's accessibility library and COM, loaded when a screen reader first
// asks and unloaded when the main window goes, so a host and a user that never
// ask pay nothing.
#pragma once
#include <windows.h>
#include <ole2.h>

struct AccessibilityLibrary {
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
extern AccessibilityLibrary accessibility_library;

// Loads the three libraries and joins this (the window's) thread to a
// single-threaded apartment. False when a library is missing, or when the
// thread already belongs to a multi-threaded apartment: there an object could
// be called on any thread at once, and the windows' state has no lock.
bool load_accessibility_library();
// Leaves the apartment and unloads the libraries; no object of ours may be
// reachable any more.
void unload_accessibility_library();
