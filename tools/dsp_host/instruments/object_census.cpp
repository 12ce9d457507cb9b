/*
 * Counts what a loaded plug-in acquires and gives back (GDI objects and DCs, windows, capture,
 * timers, libraries, COM objects, C-runtime heap blocks and kernel handles) by putting wrappers in
 * its import slots. COUNTED_FUNCTIONS is the one table from which the pointers to the real
 * functions, the name strings, the generic wrappers and the rows handed to patch_imports are all
 * generated. A wrapper may first ask fault injection whether to refuse, then calls the real
 * function through real and records the outcome in the shared State under one critical section.
 * install_census or reset_census sets up that lock, and neither has run before the first wrapper
 * is entered; take_census turns the books into per-kind created, released and live counts, which
 * census_text formats and census_clean judges.
 */
#include "tools/dsp_host/instruments/object_census.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tools/dsp_host/instruments/fault_injection.h"
#include "tools/dsp_host/instruments/import_hooks.h"

#include <oleacc.h>

namespace {

// --- what is held --------------------------------------------------------------

// Allocates the books from the census's own heap.
template <class T>
struct Books {
  using value_type = T;
  Books() = default;
  // The rebinding constructor lets a container turn Books<pair<...>> into the node or bucket
  // allocator it needs; there is no state to copy.
  template <class U>
  Books(const Books<U>&) {}
  // A failed allocation ends the process instead of throwing, so a wrapper never has to deal with
  // an exception from its own bookkeeping.
  T* allocate(size_t n) {
    void* memory = HeapAlloc(census_heap(), 0, n * sizeof(T));
    if (!memory) std::abort();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t) { HeapFree(census_heap(), 0, memory); }
  // Every Books draws on the same heap, so any two compare equal and containers may free memory
  // that another instance allocated.
  template <class U>
  bool operator==(const Books<U>&) const { return true; }
  template <class U>
  bool operator!=(const Books<U>&) const { return false; }
};
// Maps and lists that keep their nodes in the census heap, apart from the heaps whose use they
// count.
template <class K, class V>
using BookMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, Books<std::pair<const K, V>>>;
template <class T>
using BookList = std::vector<T, Books<T>>;

// Everything the wrappers note, reachable only while holding lock; reset_census replaces it whole
// with State{}.
struct State {
  KindTally tallies[kind_count];
  BookMap<void*, ObjectKind> gdi_objects;  // bitmaps, fonts, ... and memory DCs
  BookMap<void*, HDC> selected;            // plug-in object -> the DC holding it
  long long lost_selections = 0;  // DCs, or the objects themselves, deleted while selected
  // Window DCs from GetDC, GetWindowDC and BeginPaint, mapped to the window they were asked for.
  BookMap<HDC, HWND> window_dcs;
  BookList<HWND> windows;
  // Keyed by (window, id) for a timer with a window and by (null, returned id) for one without,
  // the same pair KillTimer is given.
  BookList<std::pair<HWND, UINT_PTR>> timers;
  BookList<HMODULE> libraries;  // once per load: a library loaded twice is held twice
  BookList<void*> com_objects;
  // Size as requested and the plug-in's return address, used to name where a leaked block came
  // from.
  struct HeapBlock {
    size_t size;
    void* call_site;
  };
  BookMap<void*, HeapBlock> heap_blocks;
  // Sum of the sizes in heap_blocks; a realloc subtracts the old size and adds the new one.
  long long heap_bytes = 0;
  // BitBlt calls whose source was a plug-in memory DC holding none of the plug-in's bitmaps.
  long long copies_without_pixels = 0;
  // Handles from CreateEventW, CreateThread and CreateFileW that have not been closed yet; a set,
  // so a handle value is held at most once.
  std::unordered_set<HANDLE, std::hash<HANDLE>, std::equal_to<HANDLE>, Books<HANDLE>> kernel_handles;
  // CloseHandle calls on handles absent from kernel_handles; the real CloseHandle is still called.
  long long foreign_closes = 0;
  // Waits with at least one handle absent from kernel_handles, one per wait call however many
  // handles are foreign.
  long long foreign_waits = 0;
};

// The single instance of the books, shared by every wrapper and by the census functions below.
State state;
// A one-shot hook: the next wrapper entered under this name runs observer once and then disarms
// it.
const char* observed_function = nullptr;
std::function<void()> observer;
// Usable only once lock_ready is true; install_census and reset_census initialize it on their
// first call.
CRITICAL_SECTION lock;
bool lock_ready = false;

// Wrappers may run on any of the plug-in's threads.
struct Locked {
  // A critical section can be re-entered by the thread that holds it, so a nested Locked on one
  // thread does not deadlock.
  Locked() { EnterCriticalSection(&lock); }
  ~Locked() { LeaveCriticalSection(&lock); }
};

// Kinds from the table's GDI rows and memory DCs share this map; a handle value reused by GDI
// overwrites its old entry.
void note_gdi_created(ObjectKind kind, void* handle) {
  if (!handle) return;
  Locked held;
  state.gdi_objects[handle] = kind;
  ++state.tallies[kind].created;
}

// Worked example: malloc(100) returning p adds p with size 100, adds 100 to heap_bytes and counts
// one creation.
void note_heap_created(void* block, size_t size, void* call_site) {
  if (!block) return;
  Locked held;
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
  if (found == state.heap_blocks.end()) return;
  state.heap_bytes -= static_cast<long long>(found->second.size);
  state.heap_blocks.erase(found);
  ++state.tallies[kind_heap_block].released;
}

// Linear search: the plug-in is expected to own only a handful of windows.
bool is_plugin_window(HWND window) {
  return std::find(state.windows.begin(), state.windows.end(), window) != state.windows.end();
}

// Capture belongs to a thread's input state: ask the thread of each of the
// plug-in's windows, which need not be the caller's.
bool capture_held() {
  // GetGUIThreadInfo with the window's thread id reports that thread's capture window, which
  // GetCapture on this thread cannot see.
  for (HWND window : state.windows) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
        is_plugin_window(info.hwndCapture))
      return true;
  }
  // Also asks the calling thread, in case GetGUIThreadInfo failed for every window or the plug-in
  // holds no window.
  return is_plugin_window(GetCapture());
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

// Called by a wrapper on entry, before the wrapped call is made.
void run_observer(const char* function) {
  std::function<void()> once;
  {
    Locked held;
    // Only the named function fires the hook; any other call leaves it armed.
    if (!observed_function || std::strcmp(observed_function, function) != 0) return;
    observed_function = nullptr;
    once.swap(observer);
  }
  // Runs outside the lock on a callback already taken out of observer, so a callback that arms the
  // next observation is not overwritten.
  once();
}

// Passes fault injection the function name and the wrapper's return address, which is the
// plug-in's call site.
#define ALLOWED(name) acquisition_allowed(name, __builtin_return_address(0))

// A window that already went without DestroyWindow is dropped later by take_census, which prunes
// windows IsWindow no longer reports.
HWND note_window(HWND window) {
  if (!window) return window;
  Locked held;
  state.windows.push_back(window);
  ++state.tallies[kind_window].created;
  return window;
}

// --- the counted functions, one row each -----------------------------------------
//
// Columns: the library the plug-in imports it from, its name, the kind of object it
// acquires or releases (no_kind: none it must give back), its part, how a refused
// acquisition reads, and whose wrapper stands in its import slot: the generic one
// below, which refuses, calls and notes the object made, or one of its own here.
// Parts: acquires, releases, both (a selection, a reallocation), or watched only.
// Refusals: a null result with ERROR_NOT_ENOUGH_MEMORY (no_memory; no_pixels also
// clears the bits pointer), with ERROR_RESOURCE_NAME_NOT_FOUND (no_resource), with
// errno ENOMEM (no_heap), or never refused (never).
// clang-format off
#define COUNTED_FUNCTIONS(row)                                                                 \
  row("GDI32.dll",    CreateCompatibleDC,     kind_memory_dc,  acquires, no_memory,   generic) \
  row("GDI32.dll",    DeleteDC,               kind_memory_dc,  releases, never,       own)     \
  row("USER32.dll",   GetDC,                  kind_window_dc,  acquires, no_memory,   own)     \
  row("USER32.dll",   GetWindowDC,            kind_window_dc,  acquires, no_memory,   own)     \
  row("USER32.dll",   ReleaseDC,              kind_window_dc,  releases, never,       own)     \
  row("USER32.dll",   BeginPaint,             kind_window_dc,  acquires, never,       own)     \
  row("USER32.dll",   EndPaint,               kind_window_dc,  releases, never,       own)     \
  row("GDI32.dll",    CreateDIBSection,       kind_bitmap,     acquires, no_pixels,   generic) \
  row("GDI32.dll",    CreateCompatibleBitmap, kind_bitmap,     acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateBitmap,           kind_bitmap,     acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateFontIndirectA,    kind_font,       acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateFontIndirectW,    kind_font,       acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateSolidBrush,       kind_brush,      acquires, no_memory,   generic) \
  row("GDI32.dll",    CreatePatternBrush,     kind_brush,      acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateBrushIndirect,    kind_brush,      acquires, no_memory,   generic) \
  row("GDI32.dll",    CreatePen,              kind_pen,        acquires, no_memory,   generic) \
  row("GDI32.dll",    CreatePenIndirect,      kind_pen,        acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateRectRgn,          kind_region,     acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateRectRgnIndirect,  kind_region,     acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateEllipticRgn,      kind_region,     acquires, no_memory,   generic) \
  row("GDI32.dll",    CreateRoundRectRgn,     kind_region,     acquires, no_memory,   generic) \
  row("GDI32.dll",    DeleteObject,           no_kind,         releases, never,       own)     \
  row("GDI32.dll",    SelectObject,           kind_selection,  both,     never,       own)     \
  row("GDI32.dll",    BitBlt,                 no_kind,         watched,  never,       own)     \
  row("USER32.dll",   CreateDialogParamA,     kind_window,     acquires, no_memory,   generic) \
  row("USER32.dll",   CreateDialogParamW,     kind_window,     acquires, no_memory,   generic) \
  row("USER32.dll",   CreateWindowExA,        kind_window,     acquires, no_memory,   generic) \
  row("USER32.dll",   CreateWindowExW,        kind_window,     acquires, no_memory,   generic) \
  row("USER32.dll",   DestroyWindow,          kind_window,     releases, never,       own)     \
  row("USER32.dll",   SetCapture,             kind_capture,    acquires, never,       own)     \
  row("USER32.dll",   ReleaseCapture,         kind_capture,    releases, never,       own)     \
  row("USER32.dll",   SetTimer,               kind_timer,      acquires, no_memory,   own)     \
  row("USER32.dll",   KillTimer,              kind_timer,      releases, never,       own)     \
  row("KERNEL32.dll", LoadLibraryA,           kind_library,    acquires, no_memory,   own)     \
  row("KERNEL32.dll", LoadLibraryW,           kind_library,    acquires, no_memory,   own)     \
  row("KERNEL32.dll", LoadLibraryExW,         kind_library,    acquires, no_memory,   own)     \
  row("KERNEL32.dll", FreeLibrary,            kind_library,    releases, never,       own)     \
  row("KERNEL32.dll", GetProcAddress,         no_kind,         watched,  never,       own)     \
  row("oleacc.dll",   CreateStdAccessibleObject, kind_com_object, acquires, com_error, own)   \
  row("oleacc.dll",   LresultFromObject,      no_kind,         acquires, com_error,   generic) \
  row("KERNEL32.dll", FindResourceA,          no_kind,         acquires, no_resource, generic) \
  row("KERNEL32.dll", FindResourceW,          no_kind,         acquires, no_resource, generic) \
  row("KERNEL32.dll", LoadResource,           no_kind,         acquires, no_memory,   generic) \
  row("KERNEL32.dll", LockResource,           no_kind,         acquires, no_memory,   generic) \
  row("KERNEL32.dll", CreateEventW,           kind_kernel_handle, acquires, no_memory, generic) \
  row("KERNEL32.dll", CreateThread,           kind_kernel_handle, acquires, no_memory, generic) \
  row("KERNEL32.dll", CreateFileW,            kind_kernel_handle, acquires, no_file,   generic) \
  row("KERNEL32.dll", CloseHandle,            kind_kernel_handle, releases, never,    own)     \
  row("KERNEL32.dll", WaitForSingleObject,    no_kind,         watched,  never,       own)     \
  row("USER32.dll",   MsgWaitForMultipleObjectsEx, no_kind,    watched,  never,       own)     \
  row("msvcrt.dll",   malloc,                 kind_heap_block, acquires, no_heap,     own)     \
  row("msvcrt.dll",   calloc,                 kind_heap_block, acquires, no_heap,     own)     \
  row("msvcrt.dll",   realloc,                kind_heap_block, both,     no_heap,     own)     \
  row("msvcrt.dll",   free,                   kind_heap_block, releases, never,       own)     \
  row("msvcrt.dll",   _strdup,                kind_heap_block, acquires, no_heap,     own)
// clang-format on

constexpr int no_kind = -1;
// What a row does with the kind: only acquires and both rows mark a kind as imported.
enum class Part { acquires, releases, both, watched };
enum class Refusal { no_memory, no_pixels, no_resource, no_heap, com_error, no_file, never };

// Gives Originals one field per row, named after the function and typed as a pointer to it;
// patch_imports and GetProcAddress store the real addresses there.
#define ORIGINAL(library, function, kind, part, refusal, wrapper) decltype(&::function) function;
struct Originals {
  COUNTED_FUNCTIONS(ORIGINAL)
};
#undef ORIGINAL
// Wrappers call the real functions through these fields, never through the import slots they
// replaced.
Originals real;

// A string literal cannot be a template argument, so each name becomes a named array that Acquire
// can take as const char*.
#define NAME(library, function, kind, part, refusal, wrapper) constexpr char name_##function[] = #function;
COUNTED_FUNCTIONS(NAME)
#undef NAME

// What an acquisition that was made notes, by the kind of the object.
void note_made(int kind, void* handle) {
  // Worked example: CreateWindowExW goes to note_window, CreateFileW to kernel_handles,
  // CreateSolidBrush to gdi_objects, and FindResourceW (no_kind) to none of them.
  if (kind == kind_window) {
    note_window(static_cast<HWND>(handle));
  } else if (kind == kind_kernel_handle) {
    // CreateFileW fails with INVALID_HANDLE_VALUE, CreateEventW and CreateThread with null;
    // neither is something to give back.
    if (!handle || handle == INVALID_HANDLE_VALUE) return;
    Locked held;
    state.kernel_handles.insert(handle);
    ++state.tallies[kind_kernel_handle].created;
  } else if (kind != no_kind) {
    note_gdi_created(static_cast<ObjectKind>(kind), handle);
  }
}

// The generic wrapper: asks whether the acquisition may go ahead, refuses it the
// way its row says, or calls the original and notes what it made.
template <auto Original, const char* Name, int Kind, Refusal How, class Function>
struct Acquire;

// Specialized on the function's own pointer type so call has the same parameters and result as the
// function it stands in for.
template <auto Original, const char* Name, int Kind, Refusal How, class R, class... A>
struct Acquire<Original, Name, Kind, How, R(WINAPI*)(A...)> {
  ENTERED_FROM_PLUGIN static R WINAPI call(A... args) {
    run_observer(Name);
    if (!ALLOWED(Name)) {
      if constexpr (How == Refusal::no_pixels) {
        // Reached only for CreateDIBSection, whose fourth parameter receives the bits pointer; it
        // is nulled so a caller that checks the bits sees the failure too.
        void** bits = std::get<3>(std::tuple<A...>(args...));
        if (bits) *bits = nullptr;
      }
      // A COM call says so in its result; the others by a null one and the last error.
      if constexpr (How == Refusal::com_error) return static_cast<R>(E_OUTOFMEMORY);
      // A file that cannot be opened is the invalid handle, not a null one.
      if constexpr (How == Refusal::no_file) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
      SetLastError(How == Refusal::no_resource ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_NOT_ENOUGH_MEMORY);
      return R();
    }
    // Original is a pointer to a member of Originals, so this reads the address stored in real at
    // call time, including one set later by GetProcAddress.
    const R made = (real.*Original)(args...);
    note_made(Kind, reinterpret_cast<void*>(made));
    return made;
  }
};

// --- DCs ------------------------------------------------------------------------

ENTERED_FROM_PLUGIN BOOL WINAPI counted_DeleteDC(HDC dc) {
  // The real call comes first, so the books change only when the DC was really deleted.
  const BOOL done = real.DeleteDC(dc);
  Locked held;
  auto found = state.gdi_objects.find(dc);
  // Only DCs from a counted CreateCompatibleDC are in gdi_objects; deleting any other DC leaves
  // the books unchanged.
  if (done && found != state.gdi_objects.end()) {
    state.gdi_objects.erase(found);
    ++state.tallies[kind_memory_dc].released;
    // Objects still selected there were never put back.
    for (auto it = state.selected.begin(); it != state.selected.end();) {
      if (it->second == dc) {
        ++state.lost_selections;
        it = state.selected.erase(it);
      } else {
        ++it;
      }
    }
  }
  return done;
}

void note_window_dc(HDC dc, HWND window) {
  if (!dc) return;
  Locked held;
  state.window_dcs[dc] = window;
  ++state.tallies[kind_window_dc].created;
}

void note_window_dc_released(HDC dc) {
  Locked held;
  if (state.window_dcs.erase(dc)) ++state.tallies[kind_window_dc].released;
}

// Fault injection may refuse it like an allocation; a refusal reads as null with
// ERROR_NOT_ENOUGH_MEMORY.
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

// A failed release keeps the DC in the books, so it still shows as live.
ENTERED_FROM_PLUGIN int WINAPI counted_ReleaseDC(HWND window, HDC dc) {
  const int done = real.ReleaseDC(window, dc);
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
  // Noted before the real call, from the DC that BeginPaint stored in the paint structure.
  if (paint) note_window_dc_released(paint->hdc);
  return real.EndPaint(window, paint);
}

// --- GDI objects ----------------------------------------------------------------

ENTERED_FROM_PLUGIN BOOL WINAPI counted_DeleteObject(HGDIOBJ object) {
  // Memory DCs are released only by counted_DeleteDC; one passed here stays in the books.
  const BOOL done = real.DeleteObject(object);
  Locked held;
  auto found = state.gdi_objects.find(object);
  // A release counts only if the call succeeded and the object is one the plug-in made through a
  // counted function.
  if (done && found != state.gdi_objects.end() && found->second != kind_memory_dc) {
    ++state.tallies[found->second].released;
    state.gdi_objects.erase(found);
    // Deleted while still selected: its DC never got its own object back.
    if (state.selected.erase(object)) ++state.lost_selections;
  }
  return done;
}

// The selection kind counts objects of the plug-in's that take a DC's own object's place; created
// and released pair up once the DC gets an object that is not the plug-in's back.
ENTERED_FROM_PLUGIN HGDIOBJ WINAPI counted_SelectObject(HDC dc, HGDIOBJ object) {
  HGDIOBJ previous = real.SelectObject(dc, object);
  if (!previous) return previous;
  Locked held;
  // Worked example: after SelectObject(D, B) put bitmap B in D, SelectObject(D, P) returns B,
  // which is found here with D, so B is taken back out.
  auto previous_here = state.selected.find(previous);
  const bool took_back_own = previous_here != state.selected.end() && previous_here->second == dc;
  if (took_back_own) {
    state.selected.erase(previous_here);
    // Putting back an object that is not the plug-in's own is putting back the DC's.
    if (!state.gdi_objects.count(object)) ++state.tallies[kind_selection].released;
  }
  // An object already selected in some DC keeps its first entry; only the first selection of it is
  // noted.
  if (state.gdi_objects.count(object) && !state.selected.count(object)) {
    // Swapping one of its objects for another keeps the DC's own object out: still one taken.
    if (!took_back_own) ++state.tallies[kind_selection].created;
    state.selected[object] = dc;
  }
  return previous;
}

// Counting the copy does not change it: the real BitBlt runs whatever the books show.
ENTERED_FROM_PLUGIN BOOL WINAPI counted_BitBlt(HDC target, int x, int y, int width, int height, HDC source,
                                               int source_x, int source_y, DWORD operation) {
  {
    Locked held;
    // Only memory DCs the plug-in made are checked; copies from window DCs or foreign DCs are not.
    auto source_dc = state.gdi_objects.find(source);
    if (source_dc != state.gdi_objects.end() && source_dc->second == kind_memory_dc) {
      bool has_bitmap = false;
      // Walks every selection, because selected is keyed by object, not by DC.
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

ENTERED_FROM_PLUGIN BOOL WINAPI counted_DestroyWindow(HWND window) {
  // Lets a test act just before the plug-in destroys a window, while that window still exists.
  run_observer("DestroyWindow");
  const BOOL done = real.DestroyWindow(window);
  Locked held;
  auto found = std::find(state.windows.begin(), state.windows.end(), window);
  if (done && found != state.windows.end()) {
    state.windows.erase(found);
    ++state.tallies[kind_window].released;
  }
  return done;
}

// Capture is counted on every call whatever the result; its live count comes from capture_held in
// take_census, not from created minus released.
ENTERED_FROM_PLUGIN HWND WINAPI counted_SetCapture(HWND window) {
  {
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

// Fault injection may refuse a timer; 0 with ERROR_NOT_ENOUGH_MEMORY is how SetTimer fails.
ENTERED_FROM_PLUGIN UINT_PTR WINAPI counted_SetTimer(HWND window, UINT_PTR id, UINT period,
                                                     TIMERPROC procedure) {
  if (!ALLOWED("SetTimer")) return refused<UINT_PTR>(0);
  const UINT_PTR made = real.SetTimer(window, id, period, procedure);
  if (made) {
    Locked held;
    // Worked example: SetTimer(w, 7, ...) is kept as (w, 7); SetTimer(null, 0, ...) returning 42
    // is kept as (null, 42), the pair KillTimer(null, 42) looks up.
    const std::pair<HWND, UINT_PTR> timer(window, window ? id : made);
    // Setting a timer again with the same window and id replaces it, so it is counted only once.
    if (std::find(state.timers.begin(), state.timers.end(), timer) == state.timers.end()) {
      state.timers.push_back(timer);
      ++state.tallies[kind_timer].created;
    }
  }
  return made;
}

// A timer is released only if KillTimer succeeded and the pair is in the books.
ENTERED_FROM_PLUGIN BOOL WINAPI counted_KillTimer(HWND window, UINT_PTR id) {
  const BOOL done = real.KillTimer(window, id);
  Locked held;
  auto found = std::find(state.timers.begin(), state.timers.end(), std::make_pair(window, id));
  if (done && found != state.timers.end()) {
    state.timers.erase(found);
    ++state.tallies[kind_timer].released;
  }
  return done;
}

// --- kernel handles -----------------------------------------------------------------

// Notes, before the call, whether the plug-in holds every handle it is about to
// wait on; a wait on any other is one the plug-in had no right to.
void note_wait(const HANDLE* handles, DWORD count) {
  // Called before the wait, so a handle closed during a long wait is still judged as it was when
  // the wait began.
  Locked held;
  for (DWORD i = 0; i < count; ++i) {
    // The first foreign handle is enough; the rest of the array is not looked at.
    if (!state.kernel_handles.count(handles[i])) {
      ++state.foreign_waits;
      return;
    }
  }
}

// Noted before the real CloseHandle, whatever it returns; a handle closed twice counts as foreign
// the second time.
ENTERED_FROM_PLUGIN BOOL WINAPI counted_CloseHandle(HANDLE handle) {
  {
    Locked held;
    if (state.kernel_handles.erase(handle)) {
      ++state.tallies[kind_kernel_handle].released;
    } else {
      ++state.foreign_closes;
    }
  }
  return real.CloseHandle(handle);
}

ENTERED_FROM_PLUGIN DWORD WINAPI counted_WaitForSingleObject(HANDLE handle, DWORD limit_ms) {
  note_wait(&handle, 1);
  return real.WaitForSingleObject(handle, limit_ms);
}

ENTERED_FROM_PLUGIN DWORD WINAPI counted_MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles,
                                                                    DWORD limit_ms, DWORD wake, DWORD flags) {
  note_wait(handles, count);
  return real.MsgWaitForMultipleObjectsEx(count, handles, limit_ms, wake, flags);
}

// --- libraries and the objects they make --------------------------------------------

HMODULE note_library(HMODULE library) {
  // A library loaded twice is pushed twice, so it needs two FreeLibrary calls to leave the books.
  if (!library) return library;
  Locked held;
  state.libraries.push_back(library);
  ++state.tallies[kind_library].created;
  return library;
}

ENTERED_FROM_PLUGIN HMODULE WINAPI counted_LoadLibraryA(LPCSTR name) {
  if (!ALLOWED("LoadLibraryA")) return refused<HMODULE>(nullptr);
  return note_library(real.LoadLibraryA(name));
}

ENTERED_FROM_PLUGIN HMODULE WINAPI counted_LoadLibraryW(LPCWSTR name) {
  if (!ALLOWED("LoadLibraryW")) return refused<HMODULE>(nullptr);
  return note_library(real.LoadLibraryW(name));
}

ENTERED_FROM_PLUGIN HMODULE WINAPI counted_LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags) {
  if (!ALLOWED("LoadLibraryExW")) return refused<HMODULE>(nullptr);
  return note_library(real.LoadLibraryExW(name, file, flags));
}

// Only the loads counted above are given back here; the plug-in's reference to
// itself (its window thread's) is not one of them.
ENTERED_FROM_PLUGIN BOOL WINAPI counted_FreeLibrary(HMODULE library) {
  {
    Locked held;
    // Removes one entry per call, matching one earlier load.
    auto found = std::find(state.libraries.begin(), state.libraries.end(), library);
    if (found != state.libraries.end()) {
      state.libraries.erase(found);
      ++state.tallies[kind_library].released;
    }
  }
  return real.FreeLibrary(library);
}

// A COM object is released by its own Release: the census puts itself in that
// slot of the object's table, once per table, and counts the last release of
// each object the plug-in was given.
using ReleaseFunction = ULONG(STDMETHODCALLTYPE*)(IUnknown*);
// One entry per patched table with the Release it held; not part of State, so reset_census keeps
// it, and the tables stay patched.
std::vector<std::pair<void**, ReleaseFunction>> patched_releases;

// Reached for every object whose table was patched, including objects the plug-in was never given;
// only those in com_objects are counted.
ENTERED_FROM_PLUGIN ULONG STDMETHODCALLTYPE counted_com_release(IUnknown* object) {
  void** table = *reinterpret_cast<void***>(object);
  ReleaseFunction original = nullptr;
  {
    Locked held;
    for (const auto& p : patched_releases) {
      if (p.first == table) original = p.second;
    }
  }
  // Looks up the original Release by the object's table, so objects that share a table share the
  // one saved entry.
  const ULONG left = original(object);
  // Only the last release, the one that brings the count to 0, gives an object back; earlier
  // Release calls leave it live.
  if (left == 0) {
    Locked held;
    auto found = std::find(state.com_objects.begin(), state.com_objects.end(), object);
    if (found != state.com_objects.end()) {
      state.com_objects.erase(found);
      ++state.tallies[kind_com_object].released;
    }
  }
  return left;
}

// Counted as created each time the plug-in is given it; the table is patched only the first time
// it is met.
void watch_com_object(void* object) {
  void** table = *static_cast<void***>(object);
  Locked held;
  state.com_objects.push_back(object);
  ++state.tallies[kind_com_object].created;
  // Objects of the same class share one table, whose Release is already the census's.
  for (const auto& p : patched_releases) {
    if (p.first == table) return;
  }
  DWORD was = 0;
  // A table in read-only memory is made writable for the one slot; if that fails the object is
  // still counted but its release never is.
  if (!VirtualProtect(&table[2], sizeof(void*), PAGE_READWRITE, &was)) return;
  patched_releases.push_back({table, reinterpret_cast<ReleaseFunction>(table[2])});
  // Slot 2 is IUnknown's Release, after QueryInterface and AddRef.
  table[2] = reinterpret_cast<void*>(&counted_com_release);
  VirtualProtect(&table[2], sizeof(void*), was, &was);
}

ENTERED_FROM_PLUGIN HRESULT WINAPI counted_CreateStdAccessibleObject(HWND window, LONG object, REFIID iid,
                                                                     void** made) {
  // Refused the COM way: an error result and a null out pointer, with no last error set.
  if (!ALLOWED("CreateStdAccessibleObject")) {
    if (made) *made = nullptr;
    return E_OUTOFMEMORY;
  }
  const HRESULT result = real.CreateStdAccessibleObject(window, object, iid, made);
  if (SUCCEEDED(result) && made && *made) watch_com_object(*made);
  return result;
}

// Declared here, defined once the table of counted functions exists.
FARPROC counted_in_place_of(HMODULE library, const char* name, FARPROC found);

// A function the plug-in looks up at run time gets the same wrapper as an imported one; every
// other lookup returns the real address.
ENTERED_FROM_PLUGIN FARPROC WINAPI counted_GetProcAddress(HMODULE library, LPCSTR name) {
  return counted_in_place_of(library, name, real.GetProcAddress(library, name));
}

// --- resources: acquisitions that can fail, nothing to release ----------------------

// --- the C runtime's heap -------------------------------------------------------------

ENTERED_FROM_PLUGIN void* __cdecl counted_malloc(size_t size) {
  if (!ALLOWED("malloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  // The requested size is recorded, not the size the heap rounds up to.
  void* block = real.malloc(size);
  note_heap_created(block, size, __builtin_return_address(0));
  return block;
}

ENTERED_FROM_PLUGIN void* __cdecl counted_calloc(size_t count, size_t size) {
  if (!ALLOWED("calloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  void* block = real.calloc(count, size);
  // Worked example: calloc(10, 8) records one block of 80 bytes.
  note_heap_created(block, count * size, __builtin_return_address(0));
  return block;
}

ENTERED_FROM_PLUGIN void* __cdecl counted_realloc(void* block, size_t size) {
  // A reallocation to nothing only frees.
  if (block && size == 0) {
    // realloc(p, 0) is treated as a free: the block leaves the books before the call.
    note_heap_released(block);
    return real.realloc(block, size);
  }
  if (!ALLOWED("realloc")) {
    errno = ENOMEM;
    return nullptr;  // the block stays as it was
  }
  // realloc(null, n) goes through here too; note_heap_released ignores the null and the new block
  // is noted like malloc's.
  void* moved = real.realloc(block, size);
  if (moved) {
    // Worked example: realloc of a 100-byte block to 200 releases one block and creates one, so
    // heap_bytes goes down 100 then up 200, even when the address does not change.
    note_heap_released(block);
    note_heap_created(moved, size, __builtin_return_address(0));
  }
  return moved;
}

ENTERED_FROM_PLUGIN void __cdecl counted_free(void* block) {
  note_heap_released(block);
  real.free(block);
}

ENTERED_FROM_PLUGIN char* __cdecl counted__strdup(const char* text) {
  if (!ALLOWED("_strdup")) {
    errno = ENOMEM;
    return nullptr;
  }
  char* copy = real._strdup(text);
  // The size noted is the copy's length plus its terminator; a null copy is ignored by
  // note_heap_created.
  note_heap_created(copy, copy ? std::strlen(copy) + 1 : 0, __builtin_return_address(0));
  return copy;
}

// --- the import slots ------------------------------------------------------------

struct CountedFunction {
  const char* library;
  const char* name;
  int kind;
  Part part;
  Refusal refusal;
  // The census's function that takes the place of the real one in the import slot.
  void* wrapper;
  // Address of the field in real that receives the real function's address.
  void** original;
};

// A row marked generic gets Acquire's call, instantiated with the row's Originals field, name,
// kind and refusal.
#define WRAPPER_generic(function, kind, refusal) \
  reinterpret_cast<void*>(                       \
      &Acquire<&Originals::function, name_##function, kind, Refusal::refusal, decltype(&::function)>::call)
// A row marked own gets counted_ followed by the function's name, which must be defined above with
// the same signature.
#define WRAPPER_own(function, kind, refusal) reinterpret_cast<void*>(&counted_##function)
// Builds one CountedFunction per table row, in table order.
#define ROW(library, function, kind, part, refusal, wrapper) \
  {library,                                                  \
   name_##function,                                          \
   kind,                                                     \
   Part::part,                                               \
   Refusal::refusal,                                         \
   WRAPPER_##wrapper(function, kind, refusal),               \
   reinterpret_cast<void**>(&real.function)},

// Iterated by install_census to patch imports and by counted_in_place_of to match names found at
// run time.
const CountedFunction counted_functions[] = {COUNTED_FUNCTIONS(ROW)};

#undef ROW
#undef WRAPPER_own
#undef WRAPPER_generic
#undef ALLOWED

// The file name of a loaded library, as the table names libraries.
bool library_named(HMODULE library, const char* table_name) {
  // Returns false for a path too long for MAX_PATH, and for an unknown module, since
  // GetModuleFileNameA then returns 0.
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(library, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  const char* base = path;
  // Keeps what follows the last separator, so C:\Windows\System32\GDI32.dll compares as GDI32.dll,
  // without case.
  for (const char* c = path; *c; ++c) {
    if (*c == '\\' || *c == '/') base = c + 1;
  }
  return lstrcmpiA(base, table_name) == 0;
}

// Both the name and the library must match a row, so a same-named function from another library is
// passed through.
FARPROC counted_in_place_of(HMODULE library, const char* name, FARPROC found) {
  // An ordinal is no name; nothing counted is asked for by one.
  if (!found || reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF) return found;
  for (const CountedFunction& c : counted_functions) {
    if (std::strcmp(c.name, name) == 0 && library_named(library, c.library)) {
      *c.original = reinterpret_cast<void*>(found);
      Locked held;
      // A function found only at run time still makes its kind count as imported, as
      // install_census does for import slots.
      if (c.kind != no_kind && c.part != Part::releases) state.tallies[c.kind].imported = true;
      return reinterpret_cast<FARPROC>(c.wrapper);
    }
  }
  return found;
}

// Indexed by kind, so the order follows the kind values kind_name and census_text use.
const char* const kind_names[kind_count] = {
    "memory DCs", "window DCs", "bitmaps",  "fonts",  "brushes",   "pens",        "regions",
    "selections", "windows",    "captures", "timers", "libraries", "COM objects", "heap blocks",
    "kernel handles",
};

}  // namespace

// Created once, on the first call, and never destroyed; growable, with no size limit.
HANDLE census_heap() {
  static const HANDLE heap = HeapCreate(0, 0, 0);
  return heap;
}

const char* kind_name(int kind) { return kind >= 0 && kind < kind_count ? kind_names[kind] : "?"; }

// Returns how many rows had at least one import slot rewritten, not how many slots were.
int install_census(HMODULE plugin) {
  if (!lock_ready) {
    InitializeCriticalSection(&lock);
    lock_ready = true;
  }
  set_fault_module(plugin);
  int patched = 0;
  // One hook at a time, so each row's result can be told apart and its kind marked as imported.
  for (const CountedFunction& c : counted_functions) {
    const ImportHook hook = {c.library, c.name, c.wrapper, c.original};
    if (patch_imports(plugin, &hook, 1) > 0) {
      ++patched;
      Locked held;
      // A kind counts as watched when the plug-in imports a function that makes one.
      if (c.kind != no_kind && c.part != Part::releases) state.tallies[c.kind].imported = true;
    }
  }
  return patched;
}

// The imported flags outlive a reset because the import slots stay rewritten; every other count,
// and every book, starts empty again.
void reset_census() {
  if (!lock_ready) {
    InitializeCriticalSection(&lock);
    lock_ready = true;
  }
  Locked held;
  // Holds only imported; the other fields keep KindTally's defaults, which the copy below puts
  // back in.
  KindTally imported[kind_count];
  for (int k = 0; k < kind_count; ++k) imported[k].imported = state.tallies[k].imported;
  // Replacing State frees the old books into the census heap through Books.
  state = State{};
  std::copy(std::begin(imported), std::end(imported), std::begin(state.tallies));
}

// Returns the default CensusCounts if the lock was never set up, since nothing can have been
// counted before install or reset.
CensusCounts take_census() {
  CensusCounts census;
  if (!lock_ready) return census;
  Locked held;
  // A window can go without DestroyWindow (with its owner); it is gone all the same.
  state.windows.erase(
      std::remove_if(state.windows.begin(), state.windows.end(), [](HWND w) { return !IsWindow(w); }),
      state.windows.end());
  // Created, released and imported are copied as they stand; live is filled in per kind below.
  std::copy(std::begin(state.tallies), std::end(state.tallies), std::begin(census.kinds));
  // Every GDI kind, memory DCs included, gets its live count from the entries left in gdi_objects.
  for (const auto& object : state.gdi_objects) ++census.kinds[object.second].live;
  census.kinds[kind_window_dc].live = static_cast<long long>(state.window_dcs.size());
  // Objects still selected plus those whose DC or the object itself was deleted while selected:
  // both are selections never put back.
  census.kinds[kind_selection].live = static_cast<long long>(state.selected.size()) + state.lost_selections;
  census.kinds[kind_window].live = static_cast<long long>(state.windows.size());
  // 1 if any plug-in window holds capture on its own thread or on the caller's, otherwise 0.
  census.kinds[kind_capture].live = capture_held() ? 1 : 0;
  census.kinds[kind_timer].live = static_cast<long long>(state.timers.size());
  census.kinds[kind_library].live = static_cast<long long>(state.libraries.size());
  census.kinds[kind_com_object].live = static_cast<long long>(state.com_objects.size());
  census.kinds[kind_heap_block].live = static_cast<long long>(state.heap_blocks.size());
  census.kinds[kind_kernel_handle].live = static_cast<long long>(state.kernel_handles.size());
  census.foreign_closes = state.foreign_closes;
  census.foreign_waits = state.foreign_waits;
  census.heap_bytes_live = state.heap_bytes;
  // An unordered map has no order, so this is one live block's call site, not the oldest or
  // largest.
  if (!state.heap_blocks.empty()) census.heap_live_site = state.heap_blocks.begin()->second.call_site;
  census.copies_without_pixels = state.copies_without_pixels;
  return census;
}

// Arms the hook for the next wrapper entered as function, replacing any hook still armed.
void observe_next_call(const char* function, std::function<void()> next) {
  Locked held;
  observed_function = function;
  observer = std::move(next);
}

// Windows destroyed with their owner are skipped through IsWindow, since they may still be in the
// books.
int plugin_windows_visible() {
  if (!lock_ready) return 0;
  Locked held;
  int visible = 0;
  for (HWND w : state.windows) visible += IsWindow(w) && IsWindowVisible(w) ? 1 : 0;
  return visible;
}

// Worked example: bitmaps created 3 and released 2 with one still there read "bitmaps 3/2 [1
// LIVE]".
std::string census_text(const CensusCounts& census) {
  std::string text;
  for (int k = 0; k < kind_count; ++k) {
    const KindTally& t = census.kinds[k];
    // A kind the plug-in never imported, never made and does not hold is left out of the list.
    if (!t.imported && !t.created && !t.live) continue;
    char part[120];
    std::snprintf(part, sizeof part, "%s%s %lld/%lld", text.empty() ? "" : ", ", kind_names[k], t.created,
                  t.released);
    text += part;
    // Heap blocks also show the bytes still held and, if any are live, the offset of one block's
    // call site within the plug-in.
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
  // Kinds neither imported nor made are named once, at the end, apart from the counts.
  std::string absent;
  for (int k = 0; k < kind_count; ++k) {
    if (!census.kinds[k].imported && !census.kinds[k].created)
      absent += std::string(absent.empty() ? "" : ", ") + kind_names[k];
  }
  if (!absent.empty()) text += "; not imported: " + absent;
  if (census.copies_without_pixels) {
    text +=
        "; " + std::to_string(census.copies_without_pixels) + " BitBlt(s) from a memory DC without a bitmap";
  }
  if (census.foreign_closes)
    text += "; " + std::to_string(census.foreign_closes) + " CloseHandle(s) of a handle not the plug-in's";
  if (census.foreign_waits)
    text += "; " + std::to_string(census.foreign_waits) + " wait(s) on a handle not the plug-in's";
  return text;
}

// True only when nothing of any kind is live and no BitBlt, CloseHandle or wait was flagged.
bool census_clean(const CensusCounts& census) {
  for (const KindTally& t : census.kinds) {
    if (t.live) return false;
  }
  return census.copies_without_pixels == 0 && census.foreign_closes == 0 && census.foreign_waits == 0;
}
