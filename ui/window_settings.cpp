/*
 * Keeps the main window's settings on disk. It reads them at start, gathers changes behind a
 * timer, and saves either by handing snapshots to the writer thread or directly on the window
 * thread, re-arming the timer after a refusal. The three flags belong to the window thread;
 * apply_stored_settings resets them and must run first. At destruction the timer is killed and a
 * last save is made.
 */
#include "ui/window_settings.h"

#include "dsp/tone_parameters.h"
#include "settings/settings_file.h"
#include "settings/slider_settings.h"
#include "ui/main_window.h"
#include "ui/settings_writer.h"
#include "ui/slider.h"

namespace {
// While true, arm_save_timer returns early, so later changes do not push back the delay the first
// change started.
bool save_timer_armed = false;
bool settings_unsaved = false;
int gui_unsaved = -1;  // "gui" the disk refused, or -1 (saves on the window thread only)

void arm_save_timer(UINT delay_ms = settings_save_delay_ms) {
  // If SetTimer fails, the flag stays false and the next call tries again.
  if (save_timer_armed || !main_window) return;
  save_timer_armed = SetTimer(main_window, settings_save_timer, delay_ms, nullptr) != 0;
}

// What a save stores, as the window holds it now.
SettingsSnapshot take_snapshot() {
  SettingsSnapshot snapshot = {};
  for (int i = 0; i < slider_count; ++i) {
    const Slider* slider = main_window_state.sliders[i];
    // A missing slider is marked absent so that save_snapshot leaves its stored key alone.
    snapshot.has_slider[i] = slider != nullptr;
    // An unmoved knob gives back exactly the percentage read, so a save rewrites nothing.
    if (slider) snapshot.percent[i] = slider->percent_to_store();
  }
  snapshot.vbass_enable = tone_parameters.vbass_enable.load(std::memory_order_relaxed);
  RECT rect;
  // If the rectangle cannot be had, x and y are not saved.
  snapshot.has_place = GetWindowRect(main_window, &rect) != FALSE;
  if (snapshot.has_place) {
    snapshot.x = rect.left;
    snapshot.y = rect.top;
  }
  return snapshot;
}

bool save_refused_gui() {
  // True when no refused "gui" is left, whether it was written now or none was pending.
  if (gui_unsaved >= 0 && write_setting("gui", gui_unsaved)) gui_unsaved = -1;
  return gui_unsaved < 0;
}
}  // namespace

void apply_stored_settings(int (&percent)[slider_count]) {
  for (int i = 0; i < slider_count; ++i) {
    percent[i] = read_setting(slider_settings[i].key, slider_settings[i].default_percent);
    // Each parameter takes its stored value, and percent carries the same values back to the
    // caller.
    set_tone_parameter(i + 1, percent[i]);
  }
  // The toggle shows this flag; it is kept nowhere else.
  tone_parameters.vbass_enable.store(read_setting(vbass_enable_key, default_vbass_enable),
                                     std::memory_order_relaxed);
  save_timer_armed = false;
  settings_unsaved = false;
  gui_unsaved = -1;
}

void note_settings_changed() {
  settings_unsaved = true;
  arm_save_timer();
}

void save_changed_settings() {
  // Killed first and re-armed only if something is still unsaved, so each pass runs once per
  // arming.
  KillTimer(main_window, settings_save_timer);
  save_timer_armed = false;
  if (settings_writer_running()) {
    // The writer tries again what the disk refuses.
    if (settings_unsaved) hand_over_save(take_snapshot());
    // Cleared even though the writer may be refused, since the writer keeps its own retries.
    settings_unsaved = false;
    return;
  }
  if (settings_unsaved) settings_unsaved = !save_snapshot(take_snapshot());
  const bool gui_saved = save_refused_gui();
  if (settings_unsaved || !gui_saved) arm_save_timer(settings_retry_delay_ms());
}

void store_window_shown(bool shown) {
  if (settings_writer_running()) {
    hand_over_gui(shown ? 1 : 0);
  } else if (write_setting("gui", shown ? 1 : 0)) {
    gui_unsaved = -1;
  } else {
    // The refused value is kept for save_refused_gui to retry after the retry delay.
    gui_unsaved = shown ? 1 : 0;
    arm_save_timer(settings_retry_delay_ms());
  }
}

void show_as_stored() {
  if (settings_writer_running()) {
    hand_over_show_as_stored();
  } else if (read_setting("gui", 1) != 0) {
    ShowWindow(main_window, SW_SHOW);
  }
}

void save_settings_at_destruction() {
  KillTimer(main_window, settings_save_timer);
  save_timer_armed = false;
  // The snapshot taken now includes every pending change, so none is left for a timer.
  settings_unsaved = false;
  const SettingsSnapshot last = take_snapshot();
  if (settings_writer_running()) {
    hand_over_last_save(last);
    return;
  }
  // A file held for a moment gets a few more tries; quit still answers soon.
  save_last(last, gui_unsaved);
}
