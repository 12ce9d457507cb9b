// The main window's settings on disk: read when it is made, saved about a
// second after the user changes something (a host may end, or be ended,
// without quit) and when it is destroyed, as quit always saved them. The
// saves are made by the settings writer where one runs (settings_writer.h),
// else on the window's own thread.
#pragma once
#include <windows.h>

#include "ui/window_layout.h"

// The main window's one timer: a save due.
constexpr UINT_PTR settings_save_timer = 1;
constexpr UINT settings_save_delay_ms = 1000;

// The stored slider percentages and EBS switch set on the processor, as the
// window's creation does: where no window can be made, the sound is still the
// user's. The percentages read, by parameter number - 1.
void apply_stored_settings(int (&percent)[slider_count]);

// A slider, the switch or the window's place changed: a save comes within
// settings_save_delay_ms, however many changes follow meanwhile.
void note_settings_changed();
// The timer's work: what changed is saved; what the disk refused is tried
// again at the next tick.
void save_changed_settings();
// "gui" stored at once, as the window is shown or closed; a refused write is
// tried again with the next save.
void store_window_shown(bool shown);
// A second init: the window is shown if the stored "gui" says so.
void show_as_stored();
// At destruction: every key that changed or that the file lacks, retried for a
// moment when the file refuses it; the writer's last save, where one runs.
void save_settings_at_destruction();
