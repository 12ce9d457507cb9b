// A second host: dsp_host play in a process of its own, fed commands through a
// pipe on its standard input, as a player that a check ends by a line, by an
// exit without quit or by force.
#pragma once
#include <windows.h>

#include <string>

class HostProcess {
 public:
  HostProcess() = default;
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;
  // Ends the process by force if it still runs.
  ~HostProcess();

  // Plays input into output through plugin, paced at real time, the window shown.
  bool start(const std::string& plugin, const std::string& input, const std::string& output,
             std::string& problem);
  // The plug-in's main window in that process, waited for up to bound_ms.
  HWND main_window(DWORD bound_ms) const;
  // One command line ("quit", "exit", "configure").
  bool send(const std::string& line);
  // Whether the process ended within bound_ms.
  bool wait_for_end(DWORD bound_ms);
  // TerminateProcess, as a crash or the task manager ends a host.
  void kill();

 private:
  PROCESS_INFORMATION process{};
  HANDLE commands = nullptr;
};

// A WAV file of 16-bit stereo silence, long enough for a session of window work.
bool write_silence_wav(const std::string& path, int seconds, std::string& problem);
