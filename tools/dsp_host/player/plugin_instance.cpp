/*
 * Drives one DSP plug-in DLL the way the player does. load maps the library, checks its header
 * export, header version and module 0, and keeps them. start or start_under calls init under a
 * parent window, and blocks then go through process_block, feed or play. pump dispatches waiting
 * messages and answers configure requests posted to the thread. unload calls quit if init was
 * called, frees the library and destroys a parent window this object made. The parent window
 * stores the instance pointer, so its procedure can route configure requests back to it.
 */
#include "tools/dsp_host/player/plugin_instance.h"

#include <algorithm>

#include "dsp/block_walk.h"
#include "tools/dsp_host/instruments/per_user_folder.h"
#include "tools/dsp_host/instruments/misaligned_call.h"
#include "tools/dsp_host/instruments/object_census.h"

namespace {

// Registered once by create_parent_window, and handled by parent_proc.
const char parent_class[] = "dsp_host_parent";

LRESULT CALLBACK parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A configure_request posted to the parent window calls the instance stored in GWLP_USERDATA; a
  // request arriving before start or after quit is dropped because started() is false.
  if (message == configure_request) {
    auto* plugin = reinterpret_cast<PluginInstance*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (plugin && plugin->started()) plugin->configure();
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// A plain hidden top-level window, like the player's main window. Without a display
// there is none, and the plug-in gets a null parent.
HWND create_parent_window(PluginInstance& plugin) {
  // Static, so the class is registered on the first call only; if RegisterClassA fails, registered
  // stays 0 and the next call tries again.
  static ATOM registered = 0;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = parent_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = parent_class;
    registered = RegisterClassA(&wc);
  }
  HWND window =
      CreateWindowExA(0, parent_class, "dsp_host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400,
                      300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // Stored before any configure request can arrive, so parent_proc can find the instance; the
  // window holds a raw pointer, and unload destroys the window before the instance goes.
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&plugin));
  return window;
}

std::string system_message(DWORD code) {
  char text[256] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                 text, sizeof text, nullptr);
  // n is the count of characters written, or 0 on failure, so unused buffer never enters the
  // string.
  std::string s(text, n);
  // Trailing newlines, spaces and the final period go, so the text sits inside the parentheses of
  // an error line.
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) {
    s.pop_back();
  }
  // Some messages name their subject as "%1"; the caller names the file already.
  for (size_t at = s.find("%1"); at != std::string::npos; at = s.find("%1")) s.replace(at, 2, "it");
  // When the system has no text for the code, the number alone is reported.
  return s.empty() ? "error " + std::to_string(code) : s;
}

// What is waiting on this thread, a configure request from standard input among it.
void __cdecl dispatch_waiting_and_configure(PluginInstance* plugin) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Only thread messages (no hwnd) of configure_request are answered here; the same request
    // posted to a window reaches parent_proc through DispatchMessageA instead.
    if (!msg.hwnd && msg.message == configure_request) {
      if (plugin->started()) plugin->module->configure(plugin->module);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Count of guard samples that feed places after each block; a plug-in writing past its frames
// changes them.
constexpr int guard_samples = 16;
constexpr short guard_value = 0x5A5A;

}  // namespace

std::string default_plugin_path() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  const size_t slash = folder.find_last_of("\\/");
  // With no slash in the module path the folder is empty, and the bare file name is returned.
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  return folder + "dsp_tesmar.dll";
}

bool PluginInstance::load(const std::string& path, std::string& error, Census census) {
  // The first call measures the length including the terminating null, so wide holds that null as
  // its last character and c_str() stays terminated.
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  return load(wide.c_str(), error, census);
}

bool PluginInstance::load(const wchar_t* wide, std::string& error, Census census) {
  // Any module already held is quit and freed first, so one object never holds two libraries.
  unload();
  std::string path(WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, &path[0], static_cast<int>(path.size()), nullptr, nullptr);
  // Drops the terminating null that the measured length counted.
  path.pop_back();
  // Like the player: no error box when the file is missing or broken.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The wide call, so a long path in the \\?\ form, or a folder named in any script, loads as well.
  HMODULE loaded = LoadLibraryW(wide);
  // Read before SetErrorMode, so the load's own error code is the one reported.
  const DWORD code = GetLastError();
  SetErrorMode(old_mode);
  if (!loaded) {
    error = path + ": cannot load the plug-in (" + system_message(code) + ")";
    return false;
  }
  // The census must be in place before the plug-in runs any of its own code.
  if (census == Census::counted && install_census(loaded) == 0) {
    FreeLibrary(loaded);
    error = path + ": no import of the plug-in could be counted";
    return false;
  }
  redirect_per_user_folder(loaded);
  using GetHeader = DspHeader*(__cdecl*)();
  auto get_header =
      reinterpret_cast<GetHeader>(reinterpret_cast<void*>(GetProcAddress(loaded, "winampDSPGetHeader2")));
  // module_at is asked only for index 0 and only when the header has that function; the results
  // are checked in order below.
  DspHeader* found = get_header ? call_misaligned(get_header) : nullptr;
  DspModule* first = found && found->module_at ? call_misaligned(found->module_at, 0) : nullptr;
  // Each check is reached only when the earlier ones passed; every failure falls through to
  // FreeLibrary below, so a false return leaves no library held.
  if (!get_header) {
    error = path + ": not a DSP plug-in (no winampDSPGetHeader2 export)";
  } else if (!found) {
    error = path + ": the plug-in returned no header";
  } else if (found->version != 0x20) {
    error = path + ": unsupported plug-in header version " + std::to_string(found->version);
  } else if (!first) {
    error = path + ": the plug-in has no module 0";
  } else if (!first->init || !first->quit || !first->modify_samples || !first->configure) {
    error = path + ": the plug-in's module lacks a function";
  } else {
    library = loaded;
    header = found;
    module = first;
    return true;
  }
  FreeLibrary(loaded);
  return false;
}

int PluginInstance::call_init(HWND parent_window) {
  module->parent_window = parent_window;
  module->instance = library;
  // Set before init is called, so it stays true whatever init returns; a caller whose init fails
  // calls forget_start to keep unload from calling quit.
  is_started = true;
  return call_misaligned(module->init, module);
}

int PluginInstance::start() {
  // A parent from an earlier start is reused; owns_parent records whether this object made it, so
  // unload destroys only its own window, and without a display init gets a null parent.
  if (!parent) {
    parent = create_parent_window(*this);
    owns_parent = parent != nullptr;
  }
  return call_init(parent);
}

int PluginInstance::start_under(HWND host_parent) { return call_init(host_parent); }

void PluginInstance::configure() { call_misaligned(module->configure, module); }

// The plug-in's window procedures run inside this loop: on the same stack as the calls.
void PluginInstance::pump() { call_misaligned(dispatch_waiting_and_configure, this); }

void PluginInstance::quit() {
  if (!is_started) return;
  // Cleared before the call, so a second quit, including the one in the destructor's unload, does
  // not reach the module.
  is_started = false;
  call_misaligned(module->quit, module);
}

void PluginInstance::quit_anyway() {
  is_started = false;
  call_misaligned(module->quit, module);
}

void PluginInstance::unload() {
  quit();
  abandon();
  // A window given to start_under is never stored in parent, so it is never destroyed here.
  if (owns_parent && parent) DestroyWindow(parent);
  parent = nullptr;
  owns_parent = false;
}

void PluginInstance::abandon() {
  if (library) FreeLibrary(library);
  library = nullptr;
  header = nullptr;
  module = nullptr;
  // Clears is_started without quit, so a later unload does not call into the freed library.
  is_started = false;
}

int PluginInstance::process_block(short* samples, int frames, int bits_per_sample, int channels,
                                   int sample_rate) {
  return call_misaligned(module->modify_samples, module, samples, frames, bits_per_sample, channels,
                         sample_rate);
}

int PluginInstance::process_block(unsigned char* block, int frames, int capacity_frames, int bits_per_sample,
                                  int channels, int sample_rate) {
  const int played =
      process_block(reinterpret_cast<short*>(block), frames, bits_per_sample, channels, sample_rate);
  // A plug-in may lengthen or shorten a block, but never beyond the buffer it was given.
  if (played < 0) return 0;
  return played > capacity_frames ? capacity_frames : played;
}

bool PluginInstance::feed(const std::vector<short>& in, std::vector<short>& out,
                          const std::function<int()>& next_size, std::string& problem, int* calls) {
  // Two samples per frame; with an odd sample count the last sample of out stays 0.
  const int total = static_cast<int>(in.size() / 2);
  out.assign(in.size(), 0);
  std::vector<short> block;
  int done = 0, count = 0;
  while (done < total) {
    // The last block is cut to what remains: 1000 frames with next_size 576 gives blocks of 576
    // and 424.
    const int frames = std::min(next_size(), total - done);
    // Each block is rebuilt with guard_samples of guard fill after its frames, so an overrun shows
    // as a changed guard.
    block.assign(static_cast<size_t>(frames) * 2 + guard_samples, guard_value);
    std::copy(in.begin() + 2 * done, in.begin() + 2 * (done + frames), block.begin());
    const int result = process_block(block.data(), frames, 16, 2, 44100);
    ++count;
    // The module must return exactly the frame count; on any failure calls is left unset.
    if (result != frames) {
      problem = "a block of " + std::to_string(frames) + " frames returned " + std::to_string(result);
      return false;
    }
    for (int g = 0; g < guard_samples; ++g) {
      if (block[2 * frames + g] != guard_value) {
        problem = "a block of " + std::to_string(frames) + " frames wrote past its end";
        return false;
      }
    }
    std::copy(block.begin(), block.begin() + 2 * frames, out.begin() + 2 * done);
    done += frames;
  }
  if (calls) *calls = count;
  return true;
}

std::vector<short> PluginInstance::play(const std::vector<short>& in) {
  std::vector<short> out = in;
  const int frames = static_cast<int>(out.size() / 2);
  // Each piece is processed in place inside out, and results are ignored, so a lengthened or
  // shortened block keeps its original span.
  for_each_block(frames, player_block_frames,
                 [&](int start, int n) { process_block(out.data() + 2 * start, n, 16, 2, 44100); });
  return out;
}

bool process_once(const std::string& dll, const std::vector<short>& in, std::vector<short>& out,
                  std::string& problem) {
  PluginInstance plugin;
  if (!plugin.load(dll, problem)) return false;
  // Init's result is not consulted here; unload calls quit either way because call_init marks the
  // instance started.
  plugin.start();
  // Messages from init are dispatched before the first block, and those from processing after the
  // last.
  plugin.pump();
  const bool ok = plugin.feed(
      in, out, [] { return player_block_frames; }, problem);
  plugin.pump();
  plugin.unload();
  return ok;
}
