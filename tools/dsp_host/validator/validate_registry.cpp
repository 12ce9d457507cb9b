/*
 * Builds the ordered list of rows that validate runs: seven single checks, then one row per case
 * of three settings families, then five more single checks, then one row per host behaviour. The
 * list is built once, on the first call to validate_registry, and the same vector is returned from
 * then on, so each row keeps its address. The runner relies on that: it seeds each row's random
 * source and names its per-user folder from the row's index, taken as the row's address minus the
 * vector's data(). Family rows share one run function and differ only in variant, which tells the
 * check which case to take.
 */
#include "tools/dsp_host/validator/validate_registry.h"

#include "tools/dsp_host/checks/host_behaviours.h"
#include "tools/dsp_host/checks/checks.h"

namespace {

// One row per case of a family, each named after its case.
void add_family(std::vector<CheckRow>& rows, const std::string& prefix, int count, const char* (*name_of)(int),
                const char* proves, CheckResult (*run)(ValidateContext&)) {
  // A count of zero or less adds no row. Every family row leaves quick_form and full_form at 0, so
  // it has one form and validate --list prints no sizes for it.
  for (int i = 0; i < count; ++i) {
    CheckRow row;
    row.name = prefix + name_of(i);
    row.proves = proves;
    row.run = run;
    row.variant = i;
    rows.push_back(row);
  }
}

std::vector<CheckRow> make_registry() {
  // Fields fill in declaration order: name, proves, quick_form, full_form, run, then variant,
  // own_process and own_process_limit_s. "load cycles" thus gets 20 cycles in a quick run and 100
  // in a full one, while the 0, 0 rows have a single form.
  std::vector<CheckRow> rows = {
      {"load cycles",
       "load/init/feed/quit/unload cycles leave the heap in use and the system's object counts where "
       "they were, and unload the DLL (cycles)",
       20, 100, check_load_cycles},
      {"block sizes", "any split into blocks of 0 to 32768 frames gives the whole block's output (seconds)",
       3, 20, check_block_sizes},
      {"untouched formats",
       "8/24/32-bit and 1/6-channel blocks and a negative frame count come back unchanged and leave the "
       "processor's state alone",
       0, 0, check_untouched_formats},
      {"window stress",
       "random pointer work, closes, about panels and configure calls on the window thread while a "
       "playback thread feeds blocks: no crash, no hang (seconds)",
       4, 10, check_window_stress},
      {"recovery after stress",
       "after pointer work, quit and init with known settings sound like a fresh instance (seconds)", 2, 5,
       check_recovery_after_stress},
      {"keyboard while playing",
       "random keys, wheel turns, Escapes and screen-reader reads on the window thread while a playback "
       "thread feeds blocks: no crash, no hang; a screen reader reads the values quit stores and the "
       "processor uses (seconds)",
       3, 10, check_keyboard_while_playing},
      {"settings round trip",
       "slider positions set through the window are stored at quit, read back and applied", 0, 0,
       check_settings_round_trip},
  };
  // Order matters beyond the printed list: since the random seed is the seed option plus the row's
  // index, a row inserted here shifts the seed of every row after it.
  add_family(rows, "settings file: ", hostile_settings_count(), hostile_settings_name,
             "the plug-in runs on what the profile functions read and replaces no directory or read-only file",
             check_hostile_settings);
  add_family(rows, "settings kept: ", settings_kept_count(), settings_kept_name,
             "values set through the window (drag, keys, wheel, click, window move) come back at the next "
             "start, in the window and in the sound",
             check_settings_kept);
  add_family(rows, "settings shared: ", shared_settings_count(), shared_settings_name,
             "a file others use too: what was set here is kept, nothing else is written over theirs",
             check_shared_settings);
  // The last two rows spell out variant 0, own_process true and a 3600-second limit in place of
  // the default 180, so each runs in a child process that may take up to an hour.
  const std::vector<CheckRow> later = {
      {"overlong plug-in folder", "no room for the settings file's name: no settings file, no crash", 0, 0,
       check_overlong_folder},
      {"module path beyond 260 bytes", "a module path the settings buffer cannot hold: no settings file", 0,
       0, check_long_module_path},
      {"bare DLL file name", "loaded by a bare file name, the settings file lies beside the DLL", 0, 0,
       check_bare_file_name},
      {"object census",
       "after every quit and unload of cycles with the window worked, the plug-in holds no object of any "
       "kind (cycles)",
       3, 100, check_object_census, 0, true, 3600},
      {"failed acquisitions",
       "each acquisition of init, first paint, configure, a drag and a screen reader's visit failed in turn "
       "leaves the plug-in "
       "sound (quick: the first of each call site)",
       0, 0, check_failed_acquisitions, 0, true, 3600},
  };
  // Appends the later rows after all family rows, keeping the run order described above.
  rows.insert(rows.end(), later.begin(), later.end());
  // The name counts from 1 while variant counts from 0, so variant i picks host_behaviours[i];
  // each of these rows runs in its own process under the default 180-second limit.
  for (int i = 0; i < host_behaviour_count; ++i) {
    CheckRow row;
    row.name = "host behaviour " + std::to_string(i + 1) + " (" + host_behaviours[i].title + ")";
    row.proves = host_behaviours[i].proves;
    row.run = check_host_behaviour;
    row.variant = i;
    row.own_process = true;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// The function-local static is initialised once, even with concurrent first calls, and the
// returned reference stays valid until the program ends.
const std::vector<CheckRow>& validate_registry() {
  static const std::vector<CheckRow> rows = make_registry();
  return rows;
}
