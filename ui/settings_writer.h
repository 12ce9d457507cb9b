// The window's saves, made on a thread of their own. Each profile write
// rewrites the whole file, and a per-user plugin.ini that other plug-ins share
// can be megabytes: a save then takes seconds, which the window must not spend
// unanswering. The window thread only takes down what a save stores and hands
// it over; the writer makes every profile call from its start to its last
// save, so the settings layer's record of what the file holds belongs to one
// thread at a time (the window's reads at start come before the writer).
// Without a writer (none could be had, or a window made outside the window
// thread) the same saves are made on the calling thread, as they always were.
#pragma once
#include <windows.h>

#include "ui/window_layout.h"

// What a save stores, as the window holds it.
struct SettingsSnapshot {
  int percent[slider_count];      // to store, by parameter number - 1
  bool has_slider[slider_count];  // a slider that could not be made keeps its stored value
  int vbass_enable;
  bool has_place;  // the window's place could be had
  int x, y;
};

// Every key of the snapshot that changed or that the file lacks, in the order
// saves always wrote them; stops at the first refusal (the rest wait for the
// next try). On whichever thread owns the settings.
bool save_snapshot(const SettingsSnapshot& snapshot);

// The last save: what is left, retried for up to settings_last_save_ms while
// the file refuses it, and a refused "gui" (-1: none) with it; what could still
// not be written is reported. On whichever thread owns the settings.
void save_last(const SettingsSnapshot& last, int& gui_unsaved);

// On the window thread, once the window has read its settings: the writer
// starts, holding the plug-in mapped until its last save is done. False when
// no thread could be had: the saves stay on the window thread.
bool start_settings_writer(HWND window);
bool settings_writer_running();

// The latest of each wins. A save waits while the file refuses (the retries
// back off as settings_retry_delay_ms says); "gui" is written at once, as the
// user's own act.
void hand_over_save(const SettingsSnapshot& snapshot);
void hand_over_gui(int shown);
// The window is shown when the stored "gui" says so: the writer reads it and
// posts show_window_request with show_now.
void hand_over_show_as_stored();
// At destruction: what is pending, then this, retried for up to
// settings_last_save_ms; what was still refused is reported, and the writer ends.
// A writer the loader has not yet let begin is called off, and these saves are
// made here, on the window thread.
void hand_over_last_save(const SettingsSnapshot& snapshot);

// On the window thread after the destruction: waits up to limit_ms for the
// last save; true once it is done, or when there was no writer.
bool last_save_done(DWORD limit_ms);
