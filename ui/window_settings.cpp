#include "ui/window_settings.h"

#include "dsp/tone_parameters.h"
#include "settings/settings_file.h"
#include "settings/slider_settings.h"
#include "ui/main_window.h"
#include "ui/slider.h"

namespace {
// The order in which a save stores the slider percentages, by parameter number.
constexpr int slider_write_order[slider_count] = {2, 4, 5, 1, 3, 6, 7};

bool save_timer_armed = false;
bool settings_unsaved = false;
int gui_unsaved = -1;  // "gui" the disk refused, or -1

void arm_save_timer(UINT delay_ms = settings_save_delay_ms) {
  if (save_timer_armed || !main_window) return;
  save_timer_armed = SetTimer(main_window, settings_save_timer, delay_ms, nullptr) != 0;
}

// Every key a save stores, in their order; the file layer writes only those
// that changed or that the file lacks. Stops at the first refusal: the rest
// wait for the next try.
bool save_settings() {
  for (int parameter : slider_write_order) {
    const Slider* slider = main_window_state.sliders[parameter - 1];
    // A slider that could not be created keeps its stored value untouched.
    if (slider && !save_setting(slider_settings[parameter - 1].key, slider->percent_to_store())) return false;
  }
  if (!save_setting(vbass_enable_key, tone_parameters.vbass_enable.load(std::memory_order_relaxed))) return false;
  RECT rect;
  if (GetWindowRect(main_window, &rect)) return save_setting("x", rect.left) && save_setting("y", rect.top);
  return true;
}

bool save_refused_gui() {
  if (gui_unsaved >= 0 && write_setting("gui", gui_unsaved)) gui_unsaved = -1;
  return gui_unsaved < 0;
}
}  // namespace

void apply_stored_settings(int (&percent)[slider_count]) {
  for (int i = 0; i < slider_count; ++i) {
    percent[i] = read_setting(slider_settings[i].key, slider_settings[i].default_percent);
    set_tone_parameter(i + 1, percent[i]);
  }
  // The toggle shows this flag; it is kept nowhere else.
  tone_parameters.vbass_enable.store(read_setting(vbass_enable_key, default_vbass_enable), std::memory_order_relaxed);
  save_timer_armed = false;
  settings_unsaved = false;
  gui_unsaved = -1;
}

void note_settings_changed() {
  settings_unsaved = true;
  arm_save_timer();
}

void save_changed_settings() {
  KillTimer(main_window, settings_save_timer);
  save_timer_armed = false;
  if (settings_unsaved) settings_unsaved = !save_settings();
  const bool gui_saved = save_refused_gui();
  if (settings_unsaved || !gui_saved) arm_save_timer(settings_retry_delay_ms());
}

void store_window_shown(bool shown) {
  if (write_setting("gui", shown ? 1 : 0)) {
    gui_unsaved = -1;
  } else {
    gui_unsaved = shown ? 1 : 0;
    arm_save_timer(settings_retry_delay_ms());
  }
}

void save_settings_at_destruction() {
  KillTimer(main_window, settings_save_timer);
  save_timer_armed = false;
  settings_unsaved = false;
  // A file held for a moment gets a few more tries; quit still answers soon.
  const DWORD start = GetTickCount();
  while (!(save_settings() & save_refused_gui()) && GetTickCount() - start < settings_last_save_ms) Sleep(50);
  report_settings_lost();
  gui_unsaved = -1;
}
