// Every check of dsp_host validate, one PASS or FAIL line each. The registry
// (validate_registry.cpp) names them, says what each proves and gives their forms.
#pragma once
#include "tools/dsp_host/checks/check_context.h"

// validate_load_cycles.cpp: load/init/quit/unload cycles leave nothing behind.
CheckResult check_load_cycles(ValidateContext& ctx);
// validate_blocks.cpp
CheckResult check_block_sizes(ValidateContext& ctx);
CheckResult check_untouched_formats(ValidateContext& ctx);
// validate_window_stress.cpp
CheckResult check_window_stress(ValidateContext& ctx);
CheckResult check_recovery_after_stress(ValidateContext& ctx);
// validate_keyboard.cpp
CheckResult check_keyboard_while_playing(ValidateContext& ctx);
// validate_settings.cpp
CheckResult check_settings_round_trip(ValidateContext& ctx);
// The hostile settings file number ctx.variant; its name for the line.
CheckResult check_hostile_settings(ValidateContext& ctx);
int hostile_settings_count();
const char* hostile_settings_name(int variant);
// settings_kept.cpp: the case number ctx.variant; its name for the line.
CheckResult check_settings_kept(ValidateContext& ctx);
int settings_kept_count();
const char* settings_kept_name(int variant);
// settings_shared.cpp: the case number ctx.variant; its name for the line.
CheckResult check_shared_settings(ValidateContext& ctx);
int shared_settings_count();
const char* shared_settings_name(int variant);
// validate_paths.cpp
CheckResult check_overlong_folder(ValidateContext& ctx);
CheckResult check_long_module_path(ValidateContext& ctx);
CheckResult check_bare_file_name(ValidateContext& ctx);
// object_census_check.cpp
CheckResult check_object_census(ValidateContext& ctx);
// failed_acquisitions_check.cpp
CheckResult check_failed_acquisitions(ValidateContext& ctx);
// host_behaviours.cpp: the host behaviour number ctx.variant + 1.
CheckResult check_host_behaviour(ValidateContext& ctx);
