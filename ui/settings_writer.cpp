#include "ui/settings_writer.h"

#include <new>

#include "settings/settings_file.h"
#include "settings/slider_settings.h"
#include "ui/main_window.h"

namespace {
// The order in which a save stores the slider percentages, by parameter number.
constexpr int slider_write_order[slider_count] = {2, 4, 5, 1, 3, 6, 7};

// What the window thread handed over and the writer has not yet taken.
struct Handed {
  bool save_due;
  SettingsSnapshot save;
  int gui;         // -1: none
  bool gui_first;  // handed while no save waited: written before it, as it came first
  bool show_as_stored;
  bool last;
  SettingsSnapshot last_save;
};

struct Writer {
  SRWLOCK lock;  // held only to copy what is handed, never across a profile call
  // A new thread runs only once the loader lets it (a host may hold the loader
  // lock, quitting from a DllMain): one that has not begun by the last save is
  // called off, and the window thread makes the saves itself.
  bool started;
  bool called_off;
  HANDLE wake;   // something was handed over
  HANDLE done;   // the window thread's own: set once the last save is done
  HMODULE self;  // the writer's reference to the plug-in
  HWND window;
  Handed handed;
};

// The window thread's: its writer until the last save is handed over, and
// the event that tells when that save is done.
Writer* writer = nullptr;
HANDLE writer_done = nullptr;

struct Locked {
  explicit Locked(Writer* w) : w(w) { AcquireSRWLockExclusive(&w->lock); }
  ~Locked() { ReleaseSRWLockExclusive(&w->lock); }
  Writer* w;
};

// Under the lock, the writer woken there: once it has taken the last save it
// may be gone, so nothing of it is touched after the lock is let go.
template <class Change>
void hand_over(Change change) {
  Locked held(writer);
  change(writer->handed);
  SetEvent(writer->wake);
}

// "gui" as the user just set it, or one the file refused before.
void store_gui(int shown, int& unsaved) { unsaved = write_setting("gui", shown) ? -1 : shown; }

// A writer called off before it began: it owns only itself.
void end_unstarted(Writer* w) {
  const HMODULE self = w->self;
  CloseHandle(w->wake);
  delete w;
  FreeLibraryAndExitThread(self, 0);
}

DWORD WINAPI write_settings(void* context) {
  Writer* w = static_cast<Writer*>(context);
  bool called_off;
  {
    Locked held(w);
    w->started = true;
    called_off = w->called_off;
  }
  if (called_off) end_unstarted(w);
  SettingsSnapshot unsaved = {};
  bool settings_unsaved = false;
  int gui_unsaved = -1;
  // After a refusal the next try waits, as the saves on the window did.
  bool retrying = false;
  DWORD retry_from = 0, retry_delay = 0;
  for (;;) {
    DWORD wait = INFINITE;
    if (retrying) {
      const DWORD waited = GetTickCount() - retry_from;
      wait = waited >= retry_delay ? 0 : retry_delay - waited;
    }
    WaitForSingleObject(w->wake, wait);
    Handed h;
    {
      Locked held(w);
      h = w->handed;
      w->handed = Handed{};
      w->handed.gui = -1;
    }
    const bool due = h.last || !retrying || GetTickCount() - retry_from >= retry_delay;
    if (h.save_due) {
      unsaved = h.save;
      settings_unsaved = true;
    }
    // Handed over in the order the user made them; "gui" goes at once.
    const bool gui_before = h.gui >= 0 && (h.gui_first || !due);
    if (gui_before) store_gui(h.gui, gui_unsaved);
    if (due) {
      if (settings_unsaved) settings_unsaved = !save_snapshot(unsaved);
      if (h.gui >= 0 && !gui_before) {
        store_gui(h.gui, gui_unsaved);
      } else if (h.gui < 0 && gui_unsaved >= 0) {
        store_gui(gui_unsaved, gui_unsaved);
      }
    }
    if (h.last) {
      save_last(h.last_save, gui_unsaved);
      break;
    }
    if (!settings_unsaved && gui_unsaved < 0) {
      retrying = false;
    } else if (due) {
      retrying = true;
      retry_from = GetTickCount();
      retry_delay = settings_retry_delay_ms();
    }
    if (h.show_as_stored && read_setting("gui", 1) != 0)
      PostMessageW(w->window, show_window_request, show_now, 0);
  }
  SetEvent(w->done);
  const HMODULE self = w->self;
  CloseHandle(w->wake);
  delete w;
  // Our own reference keeps the code mapped until this very call, however long
  // after quit and the host's FreeLibrary the last save ends.
  FreeLibraryAndExitThread(self, 0);
}
}  // namespace

bool save_snapshot(const SettingsSnapshot& snapshot) {
  for (int parameter : slider_write_order) {
    const int i = parameter - 1;
    if (snapshot.has_slider[i] && !save_setting(slider_settings[i].key, snapshot.percent[i])) return false;
  }
  if (!save_setting(vbass_enable_key, snapshot.vbass_enable)) return false;
  return !snapshot.has_place || (save_setting("x", snapshot.x) && save_setting("y", snapshot.y));
}

void save_last(const SettingsSnapshot& last, int& gui_unsaved) {
  const DWORD start = GetTickCount();
  for (;;) {
    const bool saved = save_snapshot(last);
    if (gui_unsaved >= 0) store_gui(gui_unsaved, gui_unsaved);
    if ((saved && gui_unsaved < 0) || GetTickCount() - start >= settings_last_save_ms) break;
    Sleep(50);
  }
  report_settings_lost();
  gui_unsaved = -1;
}

bool start_settings_writer(HWND window) {
  Writer* w = new (std::nothrow) Writer{};
  if (!w) return false;
  InitializeSRWLock(&w->lock);
  w->handed.gui = -1;
  w->window = window;
  w->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  w->done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCWSTR>(&start_settings_writer), &w->self);
  HANDLE thread =
      w->wake && w->done && w->self ? CreateThread(nullptr, 0, write_settings, w, 0, nullptr) : nullptr;
  if (!thread) {
    if (w->wake) CloseHandle(w->wake);
    if (w->done) CloseHandle(w->done);
    if (w->self) FreeLibrary(w->self);
    delete w;
    return false;
  }
  CloseHandle(thread);
  writer = w;
  writer_done = w->done;
  return true;
}

bool settings_writer_running() { return writer != nullptr; }

void hand_over_save(const SettingsSnapshot& snapshot) {
  hand_over([&](Handed& h) {
    h.save_due = true;
    h.save = snapshot;
  });
}

void hand_over_gui(int shown) {
  hand_over([&](Handed& h) {
    if (h.gui < 0) h.gui_first = !h.save_due;
    h.gui = shown;
  });
}

void hand_over_show_as_stored() {
  hand_over([](Handed& h) { h.show_as_stored = true; });
}

void hand_over_last_save(const SettingsSnapshot& snapshot) {
  int gui = -1;
  bool handed = true;
  hand_over([&](Handed& h) {
    if (writer->started) {
      h.last = true;
      h.last_save = snapshot;
    } else {
      writer->called_off = true;
      gui = h.gui;
      handed = false;
    }
  });
  writer = nullptr;
  if (handed) return;
  // Called off: it will take nothing, so what it was handed is saved here, the
  // last snapshot standing for any earlier one.
  CloseHandle(writer_done);
  writer_done = nullptr;
  int gui_unsaved = -1;
  if (gui >= 0) store_gui(gui, gui_unsaved);
  save_last(snapshot, gui_unsaved);
}

bool last_save_done(DWORD limit_ms) {
  if (!writer_done) return true;
  if (WaitForSingleObject(writer_done, limit_ms) != WAIT_OBJECT_0) return false;
  CloseHandle(writer_done);
  writer_done = nullptr;
  return true;
}
