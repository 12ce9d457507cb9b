/*
 * Starts this same executable as a second "play" process for plugin, input and output at real
 * time, and keeps the write end of a pipe whose read end is the child's standard input. Commands
 * then travel as newline-ended lines through send. main_window polls the child's top-level windows
 * for a visible one of the main window's size, and wait_for_end and kill await or force the end.
 * The destructor kills a child that still runs and closes its handles. write_silence_wav makes a
 * zeroed 16-bit stereo 44.1 kHz input for such a run.
 */
#include "tools/dsp_host/check_tools/host_process.h"

#include <vector>

#include "tools/dsp_host/player/wav_file.h"
#include "ui/window_layout.h"

HostProcess::~HostProcess() {
  if (process.hProcess) {
    kill();
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  if (commands) CloseHandle(commands);
}

bool HostProcess::start(const std::string& plugin, const std::string& input, const std::string& output,
                        std::string& problem) {
  char exe[MAX_PATH] = {};
  // The child is this very executable, so its path comes from the running module.
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  if (!CreatePipe(&read_end, &commands, &inherit, 0)) {
    problem = "cannot make a pipe for a second host";
    return false;
  }
  // Only the read end goes to the child: if the child inherited the write end too, its own copy
  // would keep the pipe open, and closing this side would never bring it end of file.
  SetHandleInformation(commands, HANDLE_FLAG_INHERIT, 0);
  std::string command = "\"" + std::string(exe) + "\" play \"" + input + "\" \"" + output + "\" --plugin \"" +
                        plugin + "\" --realtime";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read_end;
  // The child's standard output and error both go to this process's standard error.
  startup.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  const bool started =
      CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != 0;
  // The child holds its own copy by now, or never started, so this process keeps only commands.
  CloseHandle(read_end);
  if (!started) problem = "cannot start a second host (error " + std::to_string(GetLastError()) + ")";
  return started;
}

namespace {
struct Search {
  DWORD process_id;
  HWND found;
};

// Skips windows of other processes, hidden ones, and any whose size is not exactly the main
// window's; returning FALSE stops EnumWindows at the first match.
BOOL CALLBACK look_at(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  RECT rect;
  if (owner != search->process_id || !IsWindowVisible(window) || !GetWindowRect(window, &rect)) return TRUE;
  if (rect.right - rect.left != main_window_width || rect.bottom - rect.top != main_window_height) return TRUE;
  search->found = window;
  return FALSE;
}
}  // namespace

HWND HostProcess::main_window(DWORD bound_ms) const {
  const DWORD started = GetTickCount();
  for (;;) {
    Search search = {process.dwProcessId, nullptr};
    EnumWindows(look_at, reinterpret_cast<LPARAM>(&search));
    // Each round enumerates afresh; the unsigned tick difference stays right across the counter's
    // wrap.
    if (search.found || GetTickCount() - started > bound_ms) return search.found;
    // The 100 ms wait on the process is the pause between rounds and ends the search with null
    // once the child has exited, so a bound of 1000 ms gives about ten rounds.
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
}

bool HostProcess::send(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  // True only when the whole line, newline included, went into the pipe; false before start.
  return commands && WriteFile(commands, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

bool HostProcess::wait_for_end(DWORD bound_ms) {
  return process.hProcess && WaitForSingleObject(process.hProcess, bound_ms) == WAIT_OBJECT_0;
}

void HostProcess::kill() {
  if (!process.hProcess) return;
  TerminateProcess(process.hProcess, 9);
  // Waits up to 10 s so the process has ended before its handles are closed.
  WaitForSingleObject(process.hProcess, 10000);
}

bool write_silence_wav(const std::string& path, int seconds, std::string& problem) {
  // 44100 frames a second of 2 channels at 2 bytes each: a 4-byte block and 176400 bytes a second.
  PCMWAVEFORMAT pcm = {{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4}, 16};
  const auto* bytes = reinterpret_cast<const unsigned char*>(&pcm);
  const std::vector<unsigned char> format(bytes, bytes + sizeof pcm);
  // For example, 3 seconds gives 529200 zero bytes.
  const std::vector<unsigned char> data(static_cast<size_t>(seconds) * 44100 * 4, 0);
  WavOutput out;
  // finish_wav_output runs only when begin_wav_output succeeded.
  return begin_wav_output(path, std::string(), out, problem) && finish_wav_output(out, format, data, problem);
}
