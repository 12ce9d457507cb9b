// dsp_host: loads the DSP plug-in as the player does and runs audio through it.
//
//   dsp_host process IN.wav OUT.wav [--plugin DLL] [--block-frames N]
//   dsp_host play IN.wav OUT.wav [--plugin DLL] [--block-frames N] [--realtime]
//   dsp_host validate [--plugin DLL] [--seed N] [--quick] [--check NAME] [--list]

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/dsp_host/player/host_commands.h"
#include "tools/dsp_host/player/wav_file.h"
#include "tools/dsp_host/validator/validate_command.h"

namespace {

const char usage[] =
    "usage: dsp_host process IN.wav OUT.wav [--plugin DLL] [--block-frames N]\n"
    "       dsp_host play IN.wav OUT.wav [--plugin DLL] [--block-frames N] [--realtime]\n"
    "       dsp_host validate [--plugin DLL] [--seed N] [--quick] [--check NAME] [--list]\n";

int bad_usage(const std::string& problem) {
  std::fprintf(stderr, "dsp_host: %s\n%s", problem.c_str(), usage);
  return exit_bad_input;
}

bool parse_number(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end || v < low || v > high) return false;
  value = v;
  return true;
}

// A plug-in that faults takes the host down with it: say so in one line, with an
// exit code of its own, rather than leave it to the system's crash handling, and
// leave no temporary output behind.
LONG WINAPI report_crash(EXCEPTION_POINTERS* e) {
  abandon_open_wav_output();
  std::fprintf(stderr, "dsp_host: the plug-in crashed (exception 0x%08lx at %p)\n",
               static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode),
               e->ExceptionRecord->ExceptionAddress);
  std::fflush(stderr);
  ExitProcess(exit_plugin_crashed);
}

}  // namespace

int main(int argc, char** argv) {
  SetUnhandledExceptionFilter(report_crash);
  if (argc < 2) return bad_usage("no command");
  HostOptions o;
  o.command = argv[1];
  const bool plays = o.command == "process" || o.command == "play";
  const bool validates = o.command == "validate";
  if (!plays && !validates) return bad_usage("unknown command '" + o.command + "'");

  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    long long v = 0;
    if (arg == "--plugin" && has_value) {
      o.plugin = argv[++i];
    } else if (arg == "--block-frames" && has_value && plays) {
      if (!parse_number(argv[++i], 1, 1 << 20, v)) return bad_usage("--block-frames takes 1 to 1048576");
      o.block_frames = static_cast<int>(v);
    } else if (arg == "--realtime" && o.command == "play") {
      o.realtime = true;
    } else if (arg == "--seed" && has_value && validates) {
      if (!parse_number(argv[++i], 0, 0xFFFFFFFFll, v)) return bad_usage("--seed takes 0 to 4294967295");
      o.seed = static_cast<unsigned>(v);
    } else if (arg == "--quick" && validates) {
      o.quick = true;
    } else if (arg == "--check" && has_value && validates) {
      o.check = argv[++i];
    } else if (arg == "--list" && validates) {
      o.list = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return bad_usage("unknown or incomplete option '" + arg + "'");
    } else {
      files.push_back(arg);
    }
  }
  if (validates) {
    if (!files.empty()) return bad_usage("validate takes no files");
    return run_validate(o);
  }
  if (files.size() != 2) return bad_usage(o.command + " takes IN.wav and OUT.wav");
  o.in = files[0];
  o.out = files[1];
  return o.command == "process" ? run_process(o) : run_play(o);
}
