// dsp_host validate: a battery of checks that a player's plug-in must pass to be
// safe to load: clean load/unload cycles, any block split, untouched foreign
// formats, a window that survives a user hammering it during playback, settings
// that round-trip, and hostile settings files and paths. Every check prints one
// PASS or FAIL line with its figure. The plug-in runs from copies in a scratch
// folder, so the user's own settings are never touched.

#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/dsp_host/host_commands.h"
#include "tools/dsp_host/plugin_host.h"
#include "tools/dsp_host/reliability_checks.h"
#include "tools/dsp_host/validate_checks.h"
#include "tools/dsp_host/validate_support.h"

namespace {

// Every check by name, in the order they run; a quick run shortens the long ones.
struct ValidateCheck {
  const char* name;
  void (*run)(const std::string& source, bool quick);
};

const ValidateCheck checks[] = {
    {"load cycles",
     [](const std::string& source, bool quick) { check_load_cycles(source, quick ? 20 : 100); }},
    {"blocks and formats",
     [](const std::string& source, bool quick) { check_blocks_and_formats(source, quick ? 3 : 20); }},
    {"window stress",
     [](const std::string& source, bool quick) { check_window_stress(source, quick ? 4 : 10); }},
    {"settings round trip", [](const std::string& source, bool) { check_settings_round_trip(source); }},
    {"settings files", [](const std::string& source, bool) { check_hostile_settings(source); }},
    {"paths", [](const std::string& source, bool) { check_paths(source); }},
    {"object census", check_object_census},
    {"failed acquisitions", check_failed_acquisitions},
};

}  // namespace

int run_validate(const HostOptions& o) {
  const std::string source = o.plugin.empty() ? default_plugin_path() : o.plugin;
  random_state = o.seed ? o.seed : 1;
  {
    // Fail early and clearly when there is no plug-in to validate.
    LoadedPlugin probe;
    std::string error;
    if (!load_plugin(source, probe, error)) {
      std::fprintf(stderr, "dsp_host: %s\n", error.c_str());
      return exit_no_plugin;
    }
    unload_plugin(probe);
  }
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  scratch_root = std::string(temp) + "dsp_host_validate_" + std::to_string(GetCurrentProcessId());
  remove_tree(scratch_root);
  CreateDirectoryA(scratch_root.c_str(), nullptr);
  std::printf("validating %s (seed %u%s)\n", source.c_str(), random_state, o.quick ? ", quick" : "");

  start_check_clock();
  for (const ValidateCheck& check : checks) check.run(source, o.quick);

  remove_tree(scratch_root);
  std::printf("%s: %d check(s) failed\n", failures ? "FAILED" : "passed", failures);
  return failures ? exit_validation_failed : 0;
}
