// dsp_host validate: runs the registry's checks on copies of the plug-in in a
// scratch folder, so the user's own settings are never touched, and prints one
// PASS or FAIL line per row with its figure. The runner alone decides how the
// validator ends: it holds the crash filter and the watchdog while checks run,
// runs the rows that may leave a broken process in a process of their own, and
// gives the exit status.
#include "tools/dsp_host/validator/validate_command.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/scratch_files.h"
#include "tools/dsp_host/validator/validate_registry.h"

namespace {

// A check that makes no progress for this long hangs.
constexpr DWORD hang_limit_ms = 60000;

DWORD line_started = 0;      // ticks at the start of the current line's check
volatile LONG watching = 0;  // a check of this process is under way
volatile LONG watchdog_wanted = 1;

void print_line(bool pass, const std::string& name, const std::string& figure) {
  std::printf("%s %s: %s [%.1f s]\n", pass ? "PASS" : "FAIL", name.c_str(), figure.c_str(),
              (GetTickCount() - line_started) / 1000.0);
  std::fflush(stdout);
}

std::string while_doing() {
  const std::string step = check_report().current_step();
  return step.empty() ? std::string() : " while " + step;
}

// Neither a crash nor a hang lets the check finish: its line is the last one.
[[noreturn]] void end_with_failure(const std::string& why) {
  print_line(false, check_report().check(), why + while_doing());
  // The stuck or broken threads may hold locks that an orderly exit would wait for.
  TerminateProcess(GetCurrentProcess(), exit_validation_failed);
  ExitProcess(exit_validation_failed);
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* e) {
  char text[120];
  std::snprintf(text, sizeof text, "the plug-in crashed (exception 0x%08lx at %p)",
                static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode),
                e->ExceptionRecord->ExceptionAddress);
  end_with_failure(text);
}

DWORD WINAPI watch_for_hangs(void*) {
  LONG last = -1;
  DWORD still_since = GetTickCount();
  while (watchdog_wanted) {
    Sleep(500);
    const LONG now = check_report().progress_count();
    if (!watching || now != last) {
      last = now;
      still_since = GetTickCount();
    } else if (GetTickCount() - still_since > hang_limit_ms) {
      end_with_failure("no progress for " + std::to_string(hang_limit_ms / 1000) + " s (a hang)");
    }
  }
  return 0;
}

// The same validator on the one row, in a new process whose output comes back here.
bool run_in_own_process(const CheckRow& row, const HostOptions& o, const std::string& source,
                        const std::string& scratch) {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  const std::string output =
      scratch + "\\" + std::to_string(row.variant) + "_" + std::to_string(GetTickCount()) + ".out";
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  std::string command = "\"" + std::string(exe) + "\" validate --plugin \"" + source + "\" --seed " +
                        std::to_string(o.seed) + (o.quick ? " --quick" : "") + " --check \"" + row.name +
                        "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = file;
  startup.hStdError = file;
  PROCESS_INFORMATION child{};
  const bool started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &child) != 0;
  CloseHandle(file);
  if (!started) {
    print_line(false, row.name,
               "cannot start a process for it (error " + std::to_string(GetLastError()) + ")");
    return false;
  }
  const DWORD own_process_limit_ms = row.own_process_limit_s * 1000;
  DWORD waited = 0;
  while (WaitForSingleObject(child.hProcess, 1000) == WAIT_TIMEOUT && waited < own_process_limit_ms) {
    waited += 1000;
    check_report().progress();
  }
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(child.hProcess, &code);
  if (code == STILL_ACTIVE) {
    TerminateProcess(child.hProcess, exit_validation_failed);
    WaitForSingleObject(child.hProcess, 10000);
  }
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  // Its PASS or FAIL line is this row's line.
  const std::string text = read_file(output);
  bool reported = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.compare(0, 5, "PASS ") == 0 || line.compare(0, 5, "FAIL ") == 0) {
      std::printf("%s\n", line.c_str());
      reported = true;
    }
    at = end + 1;
  }
  std::fflush(stdout);
  if (code == STILL_ACTIVE) {
    print_line(
        false, row.name,
        "its process did not end within " + std::to_string(own_process_limit_ms / 1000) + " s and was ended");
    return false;
  }
  if (!reported)
    print_line(false, row.name, "its process ended with status " + std::to_string(code) + " and no verdict");
  return code == 0 && reported;
}

bool run_here(const CheckRow& row, const HostOptions& o, const std::string& source,
              const std::string& scratch) {
  ValidateContext ctx;
  ctx.plugin = source;
  ctx.scratch = scratch;
  ctx.random = RandomSource(o.seed + static_cast<unsigned>(&row - validate_registry().data()));
  ctx.quick = o.quick;
  ctx.size = o.quick ? row.quick_form : row.full_form;
  ctx.variant = row.variant;
  // The user's own per-user settings are never touched, and no row's are another's.
  ctx.use_per_user_folder("per_user_" + std::to_string(&row - validate_registry().data()));
  check_report().begin(row.name);
  InterlockedExchange(&watching, 1);
  const CheckResult result = row.run(ctx);
  InterlockedExchange(&watching, 0);
  print_line(result.pass, row.name, result.figure);
  return result.pass;
}

}  // namespace

int run_validate(const HostOptions& o) {
  const std::string source = o.plugin.empty() ? default_plugin_path() : o.plugin;
  const std::vector<CheckRow>& registry = validate_registry();
  if (o.list) {
    for (const CheckRow& row : registry) {
      std::printf("%s: %s", row.name.c_str(), row.proves.c_str());
      if (row.full_form) std::printf(" [quick %d, full %d]", row.quick_form, row.full_form);
      std::printf("\n");
    }
    return 0;
  }
  const CheckRow* only = nullptr;
  for (const CheckRow& row : registry) {
    if (row.name == o.check) only = &row;
  }
  if (!o.check.empty() && !only) {
    std::fprintf(stderr, "dsp_host: no check named '%s' (validate --list names them)\n", o.check.c_str());
    return exit_bad_input;
  }
  {
    // Fail early and clearly when there is no plug-in to validate.
    PluginInstance probe;
    std::string error;
    if (!probe.load(source, error)) {
      std::fprintf(stderr, "dsp_host: %s\n", error.c_str());
      return exit_no_plugin;
    }
  }
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string scratch =
      std::string(temp) + "dsp_host_validate_" + std::to_string(GetCurrentProcessId());
  remove_tree(scratch);
  CreateDirectoryA(scratch.c_str(), nullptr);
  std::printf("validating %s (seed %u%s)\n", source.c_str(), o.seed, o.quick ? ", quick" : "");
  std::fflush(stdout);

  const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(on_crash);
  HANDLE watchdog = CreateThread(nullptr, 0, watch_for_hangs, nullptr, 0, nullptr);
  int failures = 0;
  for (const CheckRow& row : registry) {
    if (only && &row != only) continue;
    line_started = GetTickCount();
    const bool pass = row.own_process && !only ? run_in_own_process(row, o, source, scratch)
                                               : run_here(row, o, source, scratch);
    if (!pass) ++failures;
  }
  InterlockedExchange(&watchdog_wanted, 0);
  if (watchdog) {
    WaitForSingleObject(watchdog, INFINITE);
    CloseHandle(watchdog);
  }
  SetUnhandledExceptionFilter(previous);

  remove_tree(scratch);
  std::printf("%s: %d check(s) failed\n", failures ? "FAILED" : "passed", failures);
  std::fflush(stdout);
  const int status = failures ? exit_validation_failed : 0;
  // A row run on its own ends at once: threads a broken behaviour left stuck must
  // not hold its process, nor the one waiting for it.
  if (only) TerminateProcess(GetCurrentProcess(), status);
  return status;
}
