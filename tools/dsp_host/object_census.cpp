/*
 * Keeps the books of what the plug-in holds. Each counted_ wrapper calls the real function through
 * the pointer install_census stored in real, then records the handle it got back in State and
 * bumps that kind's tally, all under one critical section. Most acquiring wrappers first ask
 * acquisition_allowed; when it refuses, they fail the way the real call would, with a null result
 * and a last error or errno, so the plug-in's failure paths get run. take_census turns the maps
 * and lists into live counts per kind, and reset_census forgets everything except which kinds are
 * imported. Until install_census or reset_census has set the lock up, take_census and
 * plugin_windows_visible return empty results.
 */
#include "tools/dsp_host/object_census.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/dsp_host/fault_injection.h"
#include "tools/dsp_host/import_hooks.h"

namespace {

// --- what is held --------------------------------------------------------------

struct State {
  // Per-kind created and released counts. The live field is never kept here: take_census fills it
  // from the containers below.
  KindTally tallies[kind_count];
  // Keyed by handle, so a handle the system reuses after a deletion overwrites its old entry.
  // Memory DCs share this map so that SelectObject, DeleteObject and BitBlt can tell a plug-in DC
  // from any other.
  std::unordered_map<void*, ObjectKind> gdi_objects;  // bitmaps, fonts, ... and memory DCs
  // Holds only the plug-in's own objects, each at most once, because SelectObject adds one only
  // when it is not already present.
  std::unordered_map<void*, HDC> selected;            // plug-in object -> the DC holding it
  // take_census adds these to the selections live count, since such a selection can never be put
  // back and would otherwise drop out of the books.
  long long lost_selections = 0;  // DCs, or the objects themselves, deleted while selected
  // Window DCs from GetDC, GetWindowDC and BeginPaint, each mapped to the window it was asked for.
  std::unordered_map<HDC, HWND> window_dcs;
  // Searched linearly; take_census also prunes windows that no longer exist.
  std::vector<HWND> windows;
  // Keyed by window and id, or by the id SetTimer returned when there is no window, which is how
  // KillTimer names a timer too.
  std::vector<std::pair<HWND, UINT_PTR>> timers;
  struct HeapBlock {
    size_t size;
    void* call_site;
  };
  // Each block's call site is the return address into the plug-in, and one of them is reported
  // while blocks are still held.
  std::unordered_map<void*, HeapBlock> heap_blocks;
  long long heap_bytes = 0;
  long long copies_without_pixels = 0;
};

// Module-wide, because the wrappers replace plain imported functions and have no context of their
// own to carry it.
State state;
CRITICAL_SECTION lock;
// Set by whichever of install_census or reset_census runs first.
bool lock_ready = false;

// Wrappers may run on any of the plug-in's threads.
struct Locked {
  // A scoped hold on the one census lock; wrappers take it only around their bookkeeping, and most
  // of the real calls run outside it.
  Locked() { EnterCriticalSection(&lock); }
  ~Locked() { LeaveCriticalSection(&lock); }
};

void note_gdi_created(ObjectKind kind, void* handle) {
  // A failed or refused creation returns null and is not counted, so created counts only objects
  // the plug-in actually got.
  if (!handle) return;
  Locked held;
  state.gdi_objects[handle] = kind;
  ++state.tallies[kind].created;
}

void note_heap_created(void* block, size_t size, void* call_site) {
  if (!block) return;
  Locked held;
  // A block address that the runtime hands out again after a free replaces its old entry.
  state.heap_blocks[block] = {size, call_site};
  state.heap_bytes += static_cast<long long>(size);
  ++state.tallies[kind_heap_block].created;
}

// A block the plug-in allocated before its imports were rewritten (while loading)
// is not counted when it goes either.
void note_heap_released(void* block) {
  if (!block) return;
  Locked held;
  auto found = state.heap_blocks.find(block);
  // A block missing from the map, including one freed a second time, leaves both the bytes and the
  // released count untouched.
  if (found == state.heap_blocks.end()) return;
  state.heap_bytes -= static_cast<long long>(found->second.size);
  state.heap_blocks.erase(found);
  ++state.tallies[kind_heap_block].released;
}

// Records the handle and passes it straight back, so each creating wrapper stays one expression; a
// null handle goes through uncounted.
template <class Handle>
Handle noted_gdi(ObjectKind kind, Handle made) {
  note_gdi_created(kind, made);
  return made;
}

// Reads state.windows without taking the lock; its only caller, take_census, already holds it.
bool is_plugin_window(HWND window) {
  return std::find(state.windows.begin(), state.windows.end(), window) != state.windows.end();
}

// The failure each kind of call reports: a null result, and a reason in the last error.
template <class T>
T refused(T failure, DWORD error = ERROR_NOT_ENOUGH_MEMORY) {
  SetLastError(error);
  return failure;
}

// The player keeps its stack aligned to 4 bytes only, and the plug-in calls these
// on its stack: they realign it before using any SSE spill slot.
#if defined(__i386__)
#define ENTERED_FROM_PLUGIN __attribute__((force_align_arg_pointer))
#else
#define ENTERED_FROM_PLUGIN
#endif

// Passes the function's name together with the wrapper's return address, which is the point in the
// plug-in that made the call. The macro must therefore be expanded directly inside a wrapper the
// plug-in calls.
#define ALLOWED(name) acquisition_allowed(name, __builtin_return_address(0))

// --- the originals --------------------------------------------------------------

struct Originals {
  // Through its slot in counted_imports, each field receives what the plug-in's import held before
  // patch_imports rewrote it, and wrappers reach the system only through these fields.
  decltype(&::CreateCompatibleDC) CreateCompatibleDC;
  decltype(&::DeleteDC) DeleteDC;
  decltype(&::GetDC) GetDC;
  decltype(&::GetWindowDC) GetWindowDC;
  decltype(&::ReleaseDC) ReleaseDC;
  decltype(&::BeginPaint) BeginPaint;
  decltype(&::EndPaint) EndPaint;
  decltype(&::CreateDIBSection) CreateDIBSection;
  decltype(&::CreateCompatibleBitmap) CreateCompatibleBitmap;
  decltype(&::CreateBitmap) CreateBitmap;
  decltype(&::CreateFontIndirectA) CreateFontIndirectA;
  decltype(&::CreateFontIndirectW) CreateFontIndirectW;
  decltype(&::CreateSolidBrush) CreateSolidBrush;
  decltype(&::CreatePatternBrush) CreatePatternBrush;
  decltype(&::CreateBrushIndirect) CreateBrushIndirect;
  decltype(&::CreatePen) CreatePen;
  decltype(&::CreatePenIndirect) CreatePenIndirect;
  decltype(&::CreateRectRgn) CreateRectRgn;
  decltype(&::CreateRectRgnIndirect) CreateRectRgnIndirect;
  decltype(&::CreateEllipticRgn) CreateEllipticRgn;
  decltype(&::CreateRoundRectRgn) CreateRoundRectRgn;
  decltype(&::DeleteObject) DeleteObject;
  decltype(&::SelectObject) SelectObject;
  decltype(&::BitBlt) BitBlt;
  decltype(&::CreateDialogParamA) CreateDialogParamA;
  decltype(&::CreateDialogParamW) CreateDialogParamW;
  decltype(&::CreateWindowExA) CreateWindowExA;
  decltype(&::CreateWindowExW) CreateWindowExW;
  decltype(&::DestroyWindow) DestroyWindow;
  decltype(&::SetCapture) SetCapture;
  decltype(&::ReleaseCapture) ReleaseCapture;
  decltype(&::SetTimer) SetTimer;
  decltype(&::KillTimer) KillTimer;
  decltype(&::FindResourceA) FindResourceA;
  decltype(&::FindResourceW) FindResourceW;
  decltype(&::LoadResource) LoadResource;
  decltype(&::LockResource) LockResource;
  // The C runtime entries are spelled out as __cdecl pointers. The strdup field holds the
  // runtime's _strdup, whose table row is written out by hand.
  void*(__cdecl* malloc)(size_t);
  void*(__cdecl* calloc)(size_t, size_t);
  void*(__cdecl* realloc)(void*, size_t);
  void(__cdecl* free)(void*);
  char*(__cdecl* strdup)(const char*);
};
// Zero-initialised as a global until patch_imports fills its fields.
Originals real;

// --- DCs ------------------------------------------------------------------------

ENTERED_FROM_PLUGIN HDC WINAPI counted_CreateCompatibleDC(HDC dc) {
  // A refused call reports out of memory and makes nothing, so nothing is counted.
  if (!ALLOWED("CreateCompatibleDC")) return refused<HDC>(nullptr);
  return noted_gdi(kind_memory_dc, real.CreateCompatibleDC(dc));
}

ENTERED_FROM_PLUGIN BOOL WINAPI counted_DeleteDC(HDC dc) {
  // The real call runs first. The DC counts as released only when that call succeeded and the DC
  // is one of the plug-in's memory DCs; window DCs leave the books through ReleaseDC or EndPaint
  // instead.
  const BOOL done = real.DeleteDC(dc);
  Locked held;
  auto found = state.gdi_objects.find(dc);
  if (done && found != state.gdi_objects.end()) {
    state.gdi_objects.erase(found);
    ++state.tallies[kind_memory_dc].released;
    // Objects still selected there were never put back.
    for (auto it = state.selected.begin(); it != state.selected.end();) {
      if (it->second == dc) {
        ++state.lost_selections;
        // erase returns the next iterator, which keeps the walk valid while entries are being
        // removed.
        it = state.selected.erase(it);
      } else {
        ++it;
      }
    }
  }
  return done;
}

void note_window_dc(HDC dc, HWND window) {
  // A null DC, from a failed or refused call, is not counted.
  if (!dc) return;
  Locked held;
  state.window_dcs[dc] = window;
  ++state.tallies[kind_window_dc].created;
}

void note_window_dc_released(HDC dc) {
  Locked held;
  // Released is counted only for a DC this census handed out, so releasing any other DC changes
  // nothing.
  if (state.window_dcs.erase(dc)) ++state.tallies[kind_window_dc].released;
}

ENTERED_FROM_PLUGIN HDC WINAPI counted_GetDC(HWND window) {
  if (!ALLOWED("GetDC")) return refused<HDC>(nullptr);
  HDC dc = real.GetDC(window);
  note_window_dc(dc, window);
  return dc;
}

ENTERED_FROM_PLUGIN HDC WINAPI counted_GetWindowDC(HWND window) {
  if (!ALLOWED("GetWindowDC")) return refused<HDC>(nullptr);
  HDC dc = real.GetWindowDC(window);
  note_window_dc(dc, window);
  return dc;
}

ENTERED_FROM_PLUGIN int WINAPI counted_ReleaseDC(HWND window, HDC dc) {
  const int done = real.ReleaseDC(window, dc);
  // ReleaseDC returns nonzero only when it really released the DC, and only then does the DC leave
  // the books.
  if (done) note_window_dc_released(dc);
  return done;
}

// Painting is counted, never refused: the update region must be validated.
ENTERED_FROM_PLUGIN HDC WINAPI counted_BeginPaint(HWND window, PAINTSTRUCT* paint) {
  HDC dc = real.BeginPaint(window, paint);
  note_window_dc(dc, window);
  return dc;
}

ENTERED_FROM_PLUGIN BOOL WINAPI counted_EndPaint(HWND window, const PAINTSTRUCT* paint) {
  // The DC is read from the PAINTSTRUCT before the real EndPaint runs; with a null struct nothing
  // is booked, and the real call still runs.
  if (paint) note_window_dc_released(paint->hdc);
  return real.EndPaint(window, paint);
}

// --- GDI objects ----------------------------------------------------------------

ENTERED_FROM_PLUGIN HBITMAP WINAPI counted_CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                                            void** bits, HANDLE section, DWORD offset) {
  if (!ALLOWED("CreateDIBSection")) {
    // The bits out-parameter is cleared as well, so a plug-in that tests it rather than the handle
    // still sees no pixels.
    if (bits) *bits = nullptr;
    return refused<HBITMAP>(nullptr);
  }
  return noted_gdi(kind_bitmap, real.CreateDIBSection(dc, info, usage, bits, section, offset));
}

ENTERED_FROM_PLUGIN HBITMAP WINAPI counted_CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!ALLOWED("CreateCompatibleBitmap")) return refused<HBITMAP>(nullptr);
  return noted_gdi(kind_bitmap, real.CreateCompatibleBitmap(dc, width, height));
}

ENTERED_FROM_PLUGIN HBITMAP WINAPI counted_CreateBitmap(int width, int height, UINT planes,
                                                        UINT bits_per_pixel, const void* bits) {
  if (!ALLOWED("CreateBitmap")) return refused<HBITMAP>(nullptr);
  return noted_gdi(kind_bitmap, real.CreateBitmap(width, height, planes, bits_per_pixel, bits));
}

ENTERED_FROM_PLUGIN HFONT WINAPI counted_CreateFontIndirectA(const LOGFONTA* font) {
  if (!ALLOWED("CreateFontIndirectA")) return refused<HFONT>(nullptr);
  return noted_gdi(kind_font, real.CreateFontIndirectA(font));
}

ENTERED_FROM_PLUGIN HFONT WINAPI counted_CreateFontIndirectW(const LOGFONTW* font) {
  if (!ALLOWED("CreateFontIndirectW")) return refused<HFONT>(nullptr);
  return noted_gdi(kind_font, real.CreateFontIndirectW(font));
}

ENTERED_FROM_PLUGIN HBRUSH WINAPI counted_CreateSolidBrush(COLORREF color) {
  if (!ALLOWED("CreateSolidBrush")) return refused<HBRUSH>(nullptr);
  return noted_gdi(kind_brush, real.CreateSolidBrush(color));
}

ENTERED_FROM_PLUGIN HBRUSH WINAPI counted_CreatePatternBrush(HBITMAP pattern) {
  if (!ALLOWED("CreatePatternBrush")) return refused<HBRUSH>(nullptr);
  return noted_gdi(kind_brush, real.CreatePatternBrush(pattern));
}

ENTERED_FROM_PLUGIN HBRUSH WINAPI counted_CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!ALLOWED("CreateBrushIndirect")) return refused<HBRUSH>(nullptr);
  return noted_gdi(kind_brush, real.CreateBrushIndirect(brush));
}

ENTERED_FROM_PLUGIN HPEN WINAPI counted_CreatePen(int style, int width, COLORREF color) {
  if (!ALLOWED("CreatePen")) return refused<HPEN>(nullptr);
  return noted_gdi(kind_pen, real.CreatePen(style, width, color));
}

ENTERED_FROM_PLUGIN HPEN WINAPI counted_CreatePenIndirect(const LOGPEN* pen) {
  if (!ALLOWED("CreatePenIndirect")) return refused<HPEN>(nullptr);
  return noted_gdi(kind_pen, real.CreatePenIndirect(pen));
}

ENTERED_FROM_PLUGIN HRGN WINAPI counted_CreateRectRgn(int left, int top, int right, int bottom) {
  if (!ALLOWED("CreateRectRgn")) return refused<HRGN>(nullptr);
  return noted_gdi(kind_region, real.CreateRectRgn(left, top, right, bottom));
}

ENTERED_FROM_PLUGIN HRGN WINAPI counted_CreateRectRgnIndirect(const RECT* rect) {
  if (!ALLOWED("CreateRectRgnIndirect")) return refused<HRGN>(nullptr);
  return noted_gdi(kind_region, real.CreateRectRgnIndirect(rect));
}

ENTERED_FROM_PLUGIN HRGN WINAPI counted_CreateEllipticRgn(int left, int top, int right, int bottom) {
  if (!ALLOWED("CreateEllipticRgn")) return refused<HRGN>(nullptr);
  return noted_gdi(kind_region, real.CreateEllipticRgn(left, top, right, bottom));
}

ENTERED_FROM_PLUGIN HRGN WINAPI counted_CreateRoundRectRgn(int left, int top, int right, int bottom,
                                                           int width, int height) {
  if (!ALLOWED("CreateRoundRectRgn")) return refused<HRGN>(nullptr);
  return noted_gdi(kind_region, real.CreateRoundRectRgn(left, top, right, bottom, width, height));
}

ENTERED_FROM_PLUGIN BOOL WINAPI counted_DeleteObject(HGDIOBJ object) {
  // Memory DCs are skipped even though they share the map: one deleted through DeleteObject stays
  // booked as live, because only DeleteDC counts their release.
  const BOOL done = real.DeleteObject(object);
  Locked held;
  auto found = state.gdi_objects.find(object);
  if (done && found != state.gdi_objects.end() && found->second != kind_memory_dc) {
    ++state.tallies[found->second].released;
    state.gdi_objects.erase(found);
    // Deleted while still selected: its DC never got its own object back.
    if (state.selected.erase(object)) ++state.lost_selections;
  }
  return done;
}

ENTERED_FROM_PLUGIN HGDIOBJ WINAPI counted_SelectObject(HDC dc, HGDIOBJ object) {
  HGDIOBJ previous = real.SelectObject(dc, object);
  // A null result means the call failed, and nothing is booked.
  if (!previous) return previous;
  Locked held;
  // Example: the plug-in selects its bitmap B into its memory DC D, and SelectObject returns D's
  // own bitmap O. O is not in selected and B is the plug-in's and not yet selected, so the
  // selection created count becomes 1 and selected[B] becomes D. When O is later selected back,
  // the call returns B, which was held by D, so B is erased and, since O is not the plug-in's,
  // released becomes 1.
  auto previous_here = state.selected.find(previous);
  const bool took_back_own = previous_here != state.selected.end() && previous_here->second == dc;
  if (took_back_own) {
    state.selected.erase(previous_here);
    // Putting back an object that is not the plug-in's own is putting back the DC's.
    if (!state.gdi_objects.count(object)) ++state.tallies[kind_selection].released;
  }
  // If the plug-in selects its C over its B in D, B is erased and C is booked in D with no new
  // count, so created and released still pair up once O returns. An object already held by some DC
  // is not booked twice.
  if (state.gdi_objects.count(object) && !state.selected.count(object)) {
    // Swapping one of its objects for another keeps the DC's own object out: still one taken.
    if (!took_back_own) ++state.tallies[kind_selection].created;
    state.selected[object] = dc;
  }
  return previous;
}

ENTERED_FROM_PLUGIN BOOL WINAPI counted_BitBlt(HDC target, int x, int y, int width, int height, HDC source,
                                               int source_x, int source_y, DWORD operation) {
  {
    Locked held;
    // Only a source that is one of the plug-in's memory DCs is checked; copies from any other DC
    // are not looked at.
    auto source_dc = state.gdi_objects.find(source);
    if (source_dc != state.gdi_objects.end() && source_dc->second == kind_memory_dc) {
      bool has_bitmap = false;
      // Scans every current selection for a plug-in bitmap held by this DC. A bitmap the DC
      // already had, or one not made through a counted call, is not found, so such a copy is
      // counted. The count is taken before the real copy runs, whatever that copy returns.
      for (const auto& s : state.selected) {
        auto object = state.gdi_objects.find(s.first);
        if (s.second == source && object != state.gdi_objects.end() && object->second == kind_bitmap) {
          has_bitmap = true;
        }
      }
      if (!has_bitmap) ++state.copies_without_pixels;
    }
  }
  return real.BitBlt(target, x, y, width, height, source, source_x, source_y, operation);
}

// --- windows, capture, timers ------------------------------------------------------

HWND note_window(HWND window) {
  // A null handle from a failed or refused creation is not counted; otherwise the handle is
  // appended without checking whether it is already listed.
  if (!window) return window;
  Locked held;
  state.windows.push_back(window);
  ++state.tallies[kind_window].created;
  return window;
}

ENTERED_FROM_PLUGIN HWND WINAPI counted_CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner,
                                                           DLGPROC procedure, LPARAM param) {
  if (!ALLOWED("CreateDialogParamA")) return refused<HWND>(nullptr);
  return note_window(real.CreateDialogParamA(instance, name, owner, procedure, param));
}

ENTERED_FROM_PLUGIN HWND WINAPI counted_CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner,
                                                           DLGPROC procedure, LPARAM param) {
  if (!ALLOWED("CreateDialogParamW")) return refused<HWND>(nullptr);
  return note_window(real.CreateDialogParamW(instance, name, owner, procedure, param));
}

ENTERED_FROM_PLUGIN HWND WINAPI counted_CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title,
                                                        DWORD style, int x, int y, int width, int height,
                                                        HWND parent, HMENU menu, HINSTANCE instance,
                                                        void* param) {
  if (!ALLOWED("CreateWindowExA")) return refused<HWND>(nullptr);
  return note_window(real.CreateWindowExA(ex_style, class_name, title, style, x, y, width, height, parent,
                                          menu, instance, param));
}

ENTERED_FROM_PLUGIN HWND WINAPI counted_CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title,
                                                        DWORD style, int x, int y, int width, int height,
                                                        HWND parent, HMENU menu, HINSTANCE instance,
                                                        void* param) {
  if (!ALLOWED("CreateWindowExW")) return refused<HWND>(nullptr);
  return note_window(real.CreateWindowExW(ex_style, class_name, title, style, x, y, width, height, parent,
                                          menu, instance, param));
}

ENTERED_FROM_PLUGIN BOOL WINAPI counted_DestroyWindow(HWND window) {
  // Released is counted only on a successful destroy of a window this census saw created. Child
  // windows that go with it stay listed until take_census prunes them.
  const BOOL done = real.DestroyWindow(window);
  Locked held;
  auto found = std::find(state.windows.begin(), state.windows.end(), window);
  if (done && found != state.windows.end()) {
    state.windows.erase(found);
    ++state.tallies[kind_window].released;
  }
  return done;
}

ENTERED_FROM_PLUGIN HWND WINAPI counted_SetCapture(HWND window) {
  {
    // Every call is counted, whether or not it succeeds or capture is already held, so created and
    // released need not pair up; take_census instead asks GetCapture for the live figure.
    Locked held;
    ++state.tallies[kind_capture].created;
  }
  return real.SetCapture(window);
}

ENTERED_FROM_PLUGIN BOOL WINAPI counted_ReleaseCapture() {
  {
    Locked held;
    ++state.tallies[kind_capture].released;
  }
  return real.ReleaseCapture();
}

ENTERED_FROM_PLUGIN UINT_PTR WINAPI counted_SetTimer(HWND window, UINT_PTR id, UINT period,
                                                     TIMERPROC procedure) {
  if (!ALLOWED("SetTimer")) return refused<UINT_PTR>(0);
  const UINT_PTR made = real.SetTimer(window, id, period, procedure);
  if (made) {
    Locked held;
    // With a window, the pair (window, id) names the timer, and setting the same pair again
    // replaces that timer, so the find keeps it to one entry. For example, SetTimer(w, 7, ...)
    // made twice books one timer. Without a window, the id the system returned names the timer: a
    // call that returns 42 books (null, 42).
    const std::pair<HWND, UINT_PTR> timer(window, window ? id : made);
    if (std::find(state.timers.begin(), state.timers.end(), timer) == state.timers.end()) {
      state.timers.push_back(timer);
      ++state.tallies[kind_timer].created;
    }
  }
  return made;
}

ENTERED_FROM_PLUGIN BOOL WINAPI counted_KillTimer(HWND window, UINT_PTR id) {
  const BOOL done = real.KillTimer(window, id);
  Locked held;
  // KillTimer has to name the timer the same way, with a windowless timer named by the id SetTimer
  // returned; a mismatched pair stays booked.
  auto found = std::find(state.timers.begin(), state.timers.end(), std::make_pair(window, id));
  if (done && found != state.timers.end()) {
    state.timers.erase(found);
    ++state.tallies[kind_timer].released;
  }
  return done;
}

// --- resources: acquisitions that can fail, nothing to release ----------------------

ENTERED_FROM_PLUGIN HRSRC WINAPI counted_FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  // A refused lookup fails with resource-not-found, the reason a plug-in would see for an absent
  // resource.
  if (!ALLOWED("FindResourceA")) return refused<HRSRC>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND);
  return real.FindResourceA(module, name, type);
}

ENTERED_FROM_PLUGIN HRSRC WINAPI counted_FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!ALLOWED("FindResourceW")) return refused<HRSRC>(nullptr, ERROR_RESOURCE_NAME_NOT_FOUND);
  return real.FindResourceW(module, name, type);
}

ENTERED_FROM_PLUGIN HGLOBAL WINAPI counted_LoadResource(HMODULE module, HRSRC resource) {
  if (!ALLOWED("LoadResource")) return refused<HGLOBAL>(nullptr);
  return real.LoadResource(module, resource);
}

ENTERED_FROM_PLUGIN void* WINAPI counted_LockResource(HGLOBAL resource) {
  if (!ALLOWED("LockResource")) return refused<void*>(nullptr);
  return real.LockResource(resource);
}

// --- the C runtime's heap -------------------------------------------------------------

ENTERED_FROM_PLUGIN void* __cdecl counted_malloc(size_t size) {
  // The C runtime reports a failed allocation through errno rather than the last error, so a
  // refusal sets ENOMEM.
  if (!ALLOWED("malloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  void* block = real.malloc(size);
  // This return address is the plug-in code that asked for the block, kept as the block's call
  // site.
  note_heap_created(block, size, __builtin_return_address(0));
  return block;
}

ENTERED_FROM_PLUGIN void* __cdecl counted_calloc(size_t count, size_t size) {
  if (!ALLOWED("calloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  void* block = real.calloc(count, size);
  // Booked at count * size bytes, so calloc(4, 16) books 64.
  note_heap_created(block, count * size, __builtin_return_address(0));
  return block;
}

ENTERED_FROM_PLUGIN void* __cdecl counted_realloc(void* block, size_t size) {
  // A reallocation to nothing only frees.
  if (block && size == 0) {
    // This path skips ALLOWED: freeing is never refused.
    note_heap_released(block);
    return real.realloc(block, size);
  }
  if (!ALLOWED("realloc")) {
    errno = ENOMEM;
    return nullptr;  // the block stays as it was
  }
  // realloc(nullptr, n) behaves as malloc here, since releasing a null block does nothing. On
  // success the old address leaves the books and the new one enters even when the two are equal.
  // For example, a block grown in place from 16 to 32 bytes adds 16 to heap_bytes and counts one
  // release and one creation.
  void* moved = real.realloc(block, size);
  if (moved) {
    note_heap_released(block);
    note_heap_created(moved, size, __builtin_return_address(0));
  }
  return moved;
}

ENTERED_FROM_PLUGIN void __cdecl counted_free(void* block) {
  // Booked before the real free. Done after it, another thread could be handed the same address
  // and book it first, and this release would then remove that newer entry.
  note_heap_released(block);
  real.free(block);
}

ENTERED_FROM_PLUGIN char* __cdecl counted_strdup(const char* text) {
  if (!ALLOWED("_strdup")) {
    errno = ENOMEM;
    return nullptr;
  }
  char* copy = real.strdup(text);
  // The size booked is the copy's length plus its terminator, so "abc" books 4 bytes; a null copy
  // books nothing.
  note_heap_created(copy, copy ? std::strlen(copy) + 1 : 0, __builtin_return_address(0));
  return copy;
}

#undef ALLOWED

// --- the table ------------------------------------------------------------------------

struct CountedImport {
  const char* dll;
  const char* function;
  // replacement is the counted_ wrapper, and original is the Originals field that patch_imports
  // fills with the address it displaced.
  void* replacement;
  void** original;
  int kind;  // the kind a creating function makes; -1 for the others
};

template <class F>
void** slot_of(F& original) {
  return reinterpret_cast<void**>(&original);
}

// Uses the name three ways: as the import name, pasted after counted_ to find the wrapper, and as
// the Originals field. Both a wrapper and a field must therefore exist for each name, and a row
// whose names differ, such as _strdup, is written out by hand.
#define COUNTED(dll, name, kind) \
  { dll, #name, reinterpret_cast<void*>(&counted_##name), slot_of(real.name), kind }

constexpr int no_kind = -1;

// install_census patches each row separately, so the plug-in gets wrappers only for functions it
// imports, and only a creating row that patched marks its kind as imported.
const CountedImport counted_imports[] = {
    COUNTED("GDI32.dll", CreateCompatibleDC, kind_memory_dc),
    COUNTED("GDI32.dll", DeleteDC, no_kind),
    COUNTED("USER32.dll", GetDC, kind_window_dc),
    COUNTED("USER32.dll", GetWindowDC, kind_window_dc),
    COUNTED("USER32.dll", ReleaseDC, no_kind),
    COUNTED("USER32.dll", BeginPaint, kind_window_dc),
    COUNTED("USER32.dll", EndPaint, no_kind),
    COUNTED("GDI32.dll", CreateDIBSection, kind_bitmap),
    COUNTED("GDI32.dll", CreateCompatibleBitmap, kind_bitmap),
    COUNTED("GDI32.dll", CreateBitmap, kind_bitmap),
    COUNTED("GDI32.dll", CreateFontIndirectA, kind_font),
    COUNTED("GDI32.dll", CreateFontIndirectW, kind_font),
    COUNTED("GDI32.dll", CreateSolidBrush, kind_brush),
    COUNTED("GDI32.dll", CreatePatternBrush, kind_brush),
    COUNTED("GDI32.dll", CreateBrushIndirect, kind_brush),
    COUNTED("GDI32.dll", CreatePen, kind_pen),
    COUNTED("GDI32.dll", CreatePenIndirect, kind_pen),
    COUNTED("GDI32.dll", CreateRectRgn, kind_region),
    COUNTED("GDI32.dll", CreateRectRgnIndirect, kind_region),
    COUNTED("GDI32.dll", CreateEllipticRgn, kind_region),
    COUNTED("GDI32.dll", CreateRoundRectRgn, kind_region),
    COUNTED("GDI32.dll", DeleteObject, no_kind),
    COUNTED("GDI32.dll", SelectObject, kind_selection),
    COUNTED("GDI32.dll", BitBlt, no_kind),
    COUNTED("USER32.dll", CreateDialogParamA, kind_window),
    COUNTED("USER32.dll", CreateDialogParamW, kind_window),
    COUNTED("USER32.dll", CreateWindowExA, kind_window),
    COUNTED("USER32.dll", CreateWindowExW, kind_window),
    COUNTED("USER32.dll", DestroyWindow, no_kind),
    COUNTED("USER32.dll", SetCapture, kind_capture),
    COUNTED("USER32.dll", ReleaseCapture, no_kind),
    COUNTED("USER32.dll", SetTimer, kind_timer),
    COUNTED("USER32.dll", KillTimer, no_kind),
    COUNTED("KERNEL32.dll", FindResourceA, no_kind),
    COUNTED("KERNEL32.dll", FindResourceW, no_kind),
    COUNTED("KERNEL32.dll", LoadResource, no_kind),
    COUNTED("KERNEL32.dll", LockResource, no_kind),
    COUNTED("msvcrt.dll", malloc, kind_heap_block),
    COUNTED("msvcrt.dll", calloc, kind_heap_block),
    COUNTED("msvcrt.dll", realloc, kind_heap_block),
    COUNTED("msvcrt.dll", free, no_kind),
    {"msvcrt.dll", "_strdup", reinterpret_cast<void*>(&counted_strdup), slot_of(real.strdup),
     kind_heap_block},
};

#undef COUNTED

const char* const kind_names[kind_count] = {
    "memory DCs", "window DCs", "bitmaps", "fonts",    "brushes", "pens",
    "regions",    "selections", "windows", "captures", "timers",  "heap blocks",
};

}  // namespace

// Any kind outside the range, no_kind included, is named "?".
const char* kind_name(int kind) { return kind >= 0 && kind < kind_count ? kind_names[kind] : "?"; }

int install_census(HMODULE plugin) {
  if (!lock_ready) {
    InitializeCriticalSection(&lock);
    lock_ready = true;
  }
  set_fault_module(plugin);
  int patched = 0;
  for (const CountedImport& c : counted_imports) {
    const ImportHook hook = {c.dll, c.function, c.replacement, c.original};
    // Patching one hook at a time shows which rows took: a function the plug-in does not import
    // patches nothing and leaves its kind unmarked.
    if (patch_imports(plugin, &hook, 1) > 0) {
      ++patched;
      Locked held;
      if (c.kind != no_kind) state.tallies[c.kind].imported = true;
    }
  }
  return patched;
}

void reset_census() {
  if (!lock_ready) {
    InitializeCriticalSection(&lock);
    lock_ready = true;
  }
  Locked held;
  // Only the imported flags survive, since the import table stays rewritten. Everything held is
  // forgotten, so objects the plug-in still has count as neither created nor live, and releasing
  // them later is not booked.
  KindTally imported[kind_count];
  for (int k = 0; k < kind_count; ++k) imported[k].imported = state.tallies[k].imported;
  state = State{};
  std::copy(std::begin(imported), std::end(imported), std::begin(state.tallies));
}

CensusCounts take_census() {
  CensusCounts census;
  if (!lock_ready) return census;
  Locked held;
  // A window can go without DestroyWindow (with its owner); it is gone all the same.
  state.windows.erase(
      std::remove_if(state.windows.begin(), state.windows.end(), [](HWND w) { return !IsWindow(w); }),
      state.windows.end());
  std::copy(std::begin(state.tallies), std::end(state.tallies), std::begin(census.kinds));
  // Each booked GDI object, memory DCs included, counts as live under its own kind.
  for (const auto& object : state.gdi_objects) ++census.kinds[object.second].live;
  census.kinds[kind_window_dc].live = static_cast<long long>(state.window_dcs.size());
  // Selections still in place plus those lost with their DC or object, so a lost selection stays
  // live until the next reset.
  census.kinds[kind_selection].live = static_cast<long long>(state.selected.size()) + state.lost_selections;
  census.kinds[kind_window].live = static_cast<long long>(state.windows.size());
  // Capture is live only while GetCapture, which answers for the calling thread, names one of the
  // plug-in's windows, whatever SetCapture and ReleaseCapture were counted.
  census.kinds[kind_capture].live = is_plugin_window(GetCapture()) ? 1 : 0;
  census.kinds[kind_timer].live = static_cast<long long>(state.timers.size());
  census.kinds[kind_heap_block].live = static_cast<long long>(state.heap_blocks.size());
  census.heap_bytes_live = state.heap_bytes;
  // An unordered_map keeps no order, so which held block's call site gets reported is arbitrary.
  if (!state.heap_blocks.empty()) census.heap_live_site = state.heap_blocks.begin()->second.call_site;
  census.copies_without_pixels = state.copies_without_pixels;
  return census;
}

int plugin_windows_visible() {
  if (!lock_ready) return 0;
  Locked held;
  int visible = 0;
  // IsWindow is checked again here, because a window may have gone since take_census last pruned
  // the list.
  for (HWND w : state.windows) visible += IsWindow(w) && IsWindowVisible(w) ? 1 : 0;
  return visible;
}

std::string census_text(const CensusCounts& census) {
  std::string text;
  for (int k = 0; k < kind_count; ++k) {
    const KindTally& t = census.kinds[k];
    // A kind is shown when it is imported, was created, or is live; the others are gathered after
    // the list as not imported.
    if (!t.imported && !t.created && !t.live) continue;
    char part[120];
    std::snprintf(part, sizeof part, "%s%s %lld/%lld", text.empty() ? "" : ", ", kind_names[k], t.created,
                  t.released);
    text += part;
    // Heap blocks add the bytes still held and, while any block is live, one block's call site as
    // an offset into the plug-in, taken from plugin_offset.
    if (k == kind_heap_block) {
      std::snprintf(part, sizeof part, " (%lld bytes live)", census.heap_bytes_live);
      text += part;
      if (t.live) {
        std::snprintf(part, sizeof part, " (one from +0x%llx)",
                      static_cast<unsigned long long>(plugin_offset(census.heap_live_site)));
        text += part;
      }
    }
    if (t.live) {
      std::snprintf(part, sizeof part, " [%lld LIVE]", t.live);
      text += part;
    }
  }
  std::string absent;
  // Lists kinds neither imported nor created, so a kind made only through a GetProcAddress wrapper
  // is not listed as absent.
  for (int k = 0; k < kind_count; ++k) {
    if (!census.kinds[k].imported && !census.kinds[k].created)
      absent += std::string(absent.empty() ? "" : ", ") + kind_names[k];
  }
  if (!absent.empty()) text += "; not imported: " + absent;
  if (census.copies_without_pixels) {
    text +=
        "; " + std::to_string(census.copies_without_pixels) + " BitBlt(s) from a memory DC without a bitmap";
  }
  return text;
}

bool census_clean(const CensusCounts& census) {
  // Clean means that no kind is live, lost selections included, and that no copy was made from a
  // memory DC without a bitmap. Releases outnumbering creations do not count against it.
  for (const KindTally& t : census.kinds) {
    if (t.live) return false;
  }
  return census.copies_without_pixels == 0;
}
