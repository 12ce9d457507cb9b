/*
 * Loads a DSP plug-in library, checks its header and module 0, and drives the module's init, quit,
 * configure and modify-samples functions through call_misaligned. load_plugin fills a
 * LoadedPlugin, start_plugin creates the hidden parent window and calls init, and unload_plugin
 * calls quit and releases everything, in that order. Configure requests arrive two ways:
 * parent_proc answers those posted to the parent window, and the message pump answers those posted
 * to the thread.
 */
#include "tools/dsp_host/plugin_host.h"

#include "tools/dsp_host/misaligned_call.h"

namespace {

const char parent_class[] = "dsp_host_parent";

LRESULT CALLBACK parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == configure_request) {
    // The LoadedPlugin pointer is the one create_parent_window stored; configure runs only after
    // start_plugin.
    auto* plugin = reinterpret_cast<LoadedPlugin*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (plugin && plugin->started) call_misaligned(plugin->module->configure, plugin->module);
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// A plain hidden top-level window, like the player's main window. Without a display
// there is none, and the plug-in gets a null parent.
HWND create_parent_window(LoadedPlugin& plugin) {
  // The class is registered once per process; if registration fails the atom stays 0 and the next
  // call tries again.
  static ATOM registered = 0;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = parent_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = parent_class;
    registered = RegisterClassA(&wc);
  }
  HWND window = CreateWindowExA(0, parent_class, "dsp_host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 400, 300, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
  // The window's user data points at plugin, so that LoadedPlugin must stay where it is until
  // unload_plugin destroys the window.
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&plugin));
  return window;
}

std::string system_message(DWORD code) {
  char text[256] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 code, 0, text, sizeof text, nullptr);
  std::string s(text, n);
  // Trailing line breaks, spaces and full stops are trimmed so the text fits inside the caller's
  // parentheses; an empty result falls back to the bare code.
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) {
    s.pop_back();
  }
  // Some messages name their subject as "%1"; the caller names the file already.
  for (size_t at = s.find("%1"); at != std::string::npos; at = s.find("%1")) s.replace(at, 2, "it");
  return s.empty() ? "error " + std::to_string(code) : s;
}

}  // namespace

std::string default_plugin_path() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  const size_t slash = folder.find_last_of("\\/");
  // The folder keeps its trailing separator; with none found, the bare file name is returned.
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  return folder + "dsp_tesmar.dll";
}

bool load_plugin(const std::string& path, LoadedPlugin& plugin, std::string& error) {
  plugin = LoadedPlugin{};
  // Like the player: no error box when the file is missing or broken.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The wide call, so a long path in the \\?\ form loads as well.
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  HMODULE library = LoadLibraryW(wide.c_str());
  // The code is read straight after the load, before the error mode is restored.
  const DWORD code = GetLastError();
  SetErrorMode(old_mode);
  if (!library) {
    error = path + ": cannot load the plug-in (" + system_message(code) + ")";
    return false;
  }
  using GetHeader = DspHeader*(__cdecl*)();
  auto get_header = reinterpret_cast<GetHeader>(
      reinterpret_cast<void*>(GetProcAddress(library, "winampDSPGetHeader2")));
  // Header and module are fetched only if the step before gave something. The chain below reports
  // the first missing piece, and every failure frees the library again.
  DspHeader* header = get_header ? call_misaligned(get_header) : nullptr;
  DspModule* module = header && header->module_at ? call_misaligned(header->module_at, 0) : nullptr;
  if (!get_header) {
    error = path + ": not a DSP plug-in (no winampDSPGetHeader2 export)";
  } else if (!header) {
    error = path + ": the plug-in returned no header";
  } else if (header->version != 0x20) {
    error = path + ": unsupported plug-in header version " + std::to_string(header->version);
  } else if (!module) {
    error = path + ": the plug-in has no module 0";
  } else if (!module->init || !module->quit || !module->modify_samples || !module->configure) {
    error = path + ": the plug-in's module lacks a function";
  } else {
    plugin.library = library;
    plugin.header = header;
    plugin.module = module;
    return true;
  }
  FreeLibrary(library);
  return false;
}

int start_plugin(LoadedPlugin& plugin) {
  plugin.parent = create_parent_window(plugin);
  // Parent and instance are filled in before init, which reaches them through the module. started
  // is set before init too, so unload_plugin calls quit whatever init returns.
  plugin.module->parent_window = plugin.parent;
  plugin.module->instance = plugin.library;
  plugin.started = true;
  return call_misaligned(plugin.module->init, plugin.module);
}

void unload_plugin(LoadedPlugin& plugin) {
  if (plugin.started) {
    call_misaligned(plugin.module->quit, plugin.module);
    plugin.started = false;
  }
  // quit runs before the library holding it is freed; the final reset makes a second unload do
  // nothing.
  if (plugin.library) FreeLibrary(plugin.library);
  if (plugin.parent) DestroyWindow(plugin.parent);
  plugin = LoadedPlugin{};
}

namespace {

void __cdecl dispatch_waiting(LoadedPlugin* plugin) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A request posted to the thread has no window for DispatchMessage to deliver it to, so it is
    // answered here. This loop already runs through call_misaligned, so configure is called
    // directly.
    if (!msg.hwnd && msg.message == configure_request) {
      if (plugin->started) plugin->module->configure(plugin->module);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

// The plug-in's window procedures run inside this loop: on the same stack as the calls.
void pump_messages(LoadedPlugin& plugin) { call_misaligned(dispatch_waiting, &plugin); }

void configure_plugin(LoadedPlugin& plugin) { call_misaligned(plugin.module->configure, plugin.module); }

int modify_samples(LoadedPlugin& plugin, short* samples, int frames, int bits_per_sample, int channels,
                   int sample_rate) {
  return call_misaligned(plugin.module->modify_samples, plugin.module, samples, frames, bits_per_sample,
                         channels, sample_rate);
}

int process_block(LoadedPlugin& plugin, unsigned char* block, int frames, int capacity_frames,
                  int bits_per_sample, int channels, int sample_rate) {
  const int played = modify_samples(plugin, reinterpret_cast<short*>(block), frames, bits_per_sample,
                                    channels, sample_rate);
  // A plug-in may lengthen or shorten a block, but never beyond the buffer it was given.
  if (played < 0) return 0;
  return played > capacity_frames ? capacity_frames : played;
}
