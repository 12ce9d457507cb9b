// How long the plug-in's window leaves a message unanswered while its settings
// are saved into a large per-user plugin.ini that other plug-ins share (every
// profile write rewrites the whole file), and how long quit takes right after a
// change. The plug-in's own folder is made unwritable (a directory in the
// place of its plugin.ini), so the per-user file takes the writes.
//   save_latency DLL [MIB]   (default 8 MiB)
// Another thread sends the window WM_NULL every 10 ms and times each answer.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/wine_bench_window.h"
#include "host/dsp_records.h"
#include "tools/dsp_host/instruments/per_user_folder.h"
#include "ui/window_layout.h"

namespace {

// Other plug-ins' sections up to size bytes, then ours with every key.
void write_shared_file(const std::string& path, long long size) {
  std::string text;
  text.reserve(static_cast<size_t>(size) + 4096);
  char line[96];
  for (int section = 0; static_cast<long long>(text.size()) < size; ++section) {
    std::snprintf(line, sizeof line, "[other_plugin_%d]\r\n", section);
    text += line;
    for (int key = 0; key < 32; ++key) {
      std::snprintf(line, sizeof line, "setting_%02d=value of setting %d in section %d\r\n", key, key,
                    section);
      text += line;
    }
  }
  text += std::string("[") + settings_section + "]\r\n";
  for (const SliderSetting& s : slider_settings)
    text += std::string(s.key) + "=" + std::to_string(s.default_percent) + "\r\n";
  text += "vbass_enable=1\r\nx=0\r\ny=0\r\ngui=1\r\n";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

FILETIME written_at(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

bool same(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Times the window's answer to WM_NULL every 10 ms until told to stop.
struct Pinger {
  HWND window;
  HANDLE stop;  // set: the pinging ends
  double longest_ms;
  int answers;
};

DWORD WINAPI ping(void* context) {
  Pinger& p = *static_cast<Pinger*>(context);
  // The pace of the pings is the wait for the stop.
  do {
    const double start = now_ms();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(p.window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
    const double took = now_ms() - start;
    if (took > p.longest_ms) p.longest_ms = took;
    ++p.answers;
  } while (WaitForSingleObject(p.stop, 10) == WAIT_TIMEOUT);
  return 0;
}

void start_pinger(Pinger& p, HANDLE& thread) {
  ResetEvent(p.stop);
  p.longest_ms = 0;
  p.answers = 0;
  thread = CreateThread(nullptr, 0, ping, &p, 0, nullptr);
}

// Ends the pinging, delivering this thread's messages until the pinger is gone.
void stop_pinger(Pinger& p, HANDLE thread) {
  SetEvent(p.stop);
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) pump();
  CloseHandle(thread);
}

// Presses the track of a slider at a position, as the user does.
void press_slider(HWND main, int number, int position) {
  const LPARAM at = MAKELPARAM(slider_left + position + knob_width / 2, slider_top[number - 1] + 5);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(main, WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_NORMAL, 60000, &result);
  SendMessageTimeoutW(main, WM_LBUTTONUP, 0, at, SMTO_NORMAL, 60000, &result);
}

// Waits until the file has been written and then left alone for quiet_ms;
// the time of its last write, or -1 when nothing was written in bound_ms.
double wait_for_writes(const std::string& path, const FILETIME& before, double since, double quiet_ms,
                       double bound_ms) {
  FILETIME last = before;
  double last_change = -1;
  const double end = now_ms() + bound_ms;
  while (now_ms() < end) {
    pump_for(20);
    const FILETIME now = written_at(path);
    if (!same(now, last)) {
      last = now;
      last_change = now_ms() - since;
    } else if (last_change >= 0 && now_ms() - since - last_change > quiet_ms) {
      break;
    }
  }
  return last_change;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: save_latency DLL [MIB]\n");
    return 2;
  }
  const std::string dll = argv[1];
  const int mib = argc > 2 ? std::atoi(argv[2]) : 8;
  const std::string folder = dll.substr(0, dll.find_last_of("\\/"));
  // Nothing can be written beside the plug-in: a directory stands where its file would.
  CreateDirectoryA((folder + "\\plugin.ini").c_str(), nullptr);
  const std::string roaming = folder + "\\roaming";
  CreateDirectoryA(roaming.c_str(), nullptr);
  CreateDirectoryA((roaming + "\\Winamp").c_str(), nullptr);
  CreateDirectoryA((roaming + "\\Winamp\\Plugins").c_str(), nullptr);
  const std::string shared = roaming + "\\Winamp\\Plugins\\plugin.ini";
  write_shared_file(shared, static_cast<long long>(mib) << 20);
  SetEnvironmentVariableA(per_user_folder_variable, roaming.c_str());

  HWND parent = CreateWindowExW(0, L"STATIC", L"player", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  HMODULE library = LoadLibraryA(dll.c_str());
  if (!library || !redirect_per_user_folder(library)) {
    std::fprintf(stderr, "save_latency: %s: cannot load or redirect (error %lu)\n", dll.c_str(),
                 GetLastError());
    return 1;
  }
  auto get_header = reinterpret_cast<DspHeader*(__cdecl*)()>(
      reinterpret_cast<void*>(GetProcAddress(library, "winampDSPGetHeader2")));
  DspModule* module = get_header ? get_header()->module_at(0) : nullptr;
  if (!module) return 1;
  module->parent_window = parent;
  module->instance = library;
  module->init(module);
  HWND main = nullptr;
  for (int i = 0; i < 1000 && !main; ++i) {
    pump_for(20);
    EnumWindows(find_main, reinterpret_cast<LPARAM>(&main));
  }
  if (!main) {
    std::fprintf(stderr, "save_latency: no window\n");
    return 1;
  }

  // The window at rest, then a slider moved and its save (a second later) made.
  Pinger pinger = {main, CreateEventW(nullptr, TRUE, FALSE, nullptr), 0, 0};
  HANDLE thread = nullptr;
  start_pinger(pinger, thread);
  pump_for(1500);
  stop_pinger(pinger, thread);
  const double idle_ms = pinger.longest_ms;

  start_pinger(pinger, thread);
  FILETIME before = written_at(shared);
  const double moved = now_ms();
  press_slider(main, 1, 20);
  const double saved_after = wait_for_writes(shared, before, moved, 3000, 120000);
  stop_pinger(pinger, thread);
  const double save_ms = pinger.longest_ms;
  const int answers = pinger.answers;

  // Another move, and quit right after it: the last save has that move to write.
  press_slider(main, 1, 60);
  before = written_at(shared);
  const double quit_start = now_ms();
  module->quit(module);
  const double quit_ms = now_ms() - quit_start;
  FreeLibrary(library);
  // The plug-in stays mapped until its last save is done.
  double unmapped_ms = -1;
  for (int i = 0; i < 6000 && unmapped_ms < 0; ++i) {
    if (!GetModuleHandleA(dll.c_str()))
      unmapped_ms = now_ms() - quit_start;
    else
      pump_for(10);
  }
  const bool last_saved = !same(written_at(shared), before);
  CloseHandle(pinger.stop);

  std::printf(
      "shared_file_mib %d\nidle_longest_answer_ms %.1f\nsave_longest_answer_ms %.1f\nanswers_timed %d\n"
      "change_to_last_write_ms %.0f\nquit_after_change_ms %.0f\nunmapped_after_quit_ms %.0f\n"
      "last_save_written %d\n",
      mib, idle_ms, save_ms, answers, saved_after, quit_ms, unmapped_ms, last_saved ? 1 : 0);
  return saved_after < 0 || !last_saved ? 1 : 0;
}
