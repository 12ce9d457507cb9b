// What the host behaviour rows share: a scratch copy with known settings, the
// user's pointer work and its proof in the saved settings, the plug-in's windows
// as the object census counts them, and a host that goes on running.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/host_thread.h"
#include "tools/dsp_host/checks/check_context.h"
#include "tools/dsp_host/instruments/object_census.h"

// A call into the plug-in that does not return by then hangs the host.
constexpr DWORD call_limit_ms = 20000;
// A window that has not appeared by then will not.
constexpr DWORD window_limit_ms = 10000;

// A folder of its own with a copy of the plug-in and settings that differ from the
// defaults, the window shown or hidden at init; the copy's path.
std::string behaviour_copy(ValidateContext& ctx, const std::string& name, bool shown);

std::string seconds_text(DWORD limit_ms);

// Runs call on thread: empty when it returned within limit_ms, else
// "WHAT did not return within 20 s".
std::string run_on(HostThread& thread, const std::string& what, const std::function<void()>& call,
                   DWORD limit_ms = call_limit_ms);
std::string folder_of(const std::string& dll);

// Loads the copy with the census in its import table, counting from zero.
bool load_counted(PluginInstance& plugin, const std::string& dll, std::string& problem);

// An instance the row unloads itself when it passes and never touches again when it
// fails: a call into a plug-in that has just failed may hang or crash before the
// row's line is printed, and the row's process ends right after the line.
PluginInstance& row_instance();

// The plug-in's main window once it exists and is visible, or null after window_limit_ms.
HWND wait_for_main_window(HWND parent);

// What the user did through the pointer and the keyboard: the pre-amp slider put at
// a new place and moved 10 % further with Page Up, and the window dragged to a new one.
struct UserWork {
  int preamp_percent = -1;
  RECT place{};
};
// Does it; empty, or why the window did not take it.
std::string work_window(HWND main, int preamp_position, UserWork& work);
// Empty when the folder's plugin.ini holds what the user set and everything else as
// it was written; otherwise what differs.
std::string settings_not_saved(const std::string& folder, const UserWork& work);

// Whether the folder's plugin.ini holds value for key within the window limit: a
// change reaches the file about a second after it is made.
bool stored_soon(const std::string& folder, const char* key, int value);

// After quit: no window left and the user's work saved; empty when so.
std::string judge_quit(const std::string& dll, const UserWork& work);
// After the last quit, once the plug-in's threads have done their last steps (a
// few seconds at most): no window, kernel handle or other object held, no handle
// closed or waited on that was not the plug-in's; empty when so.
std::string judge_nothing_held();
// The census once the plug-in's window thread has done what it does after quit
// has been answered (unloading the libraries it loaded on request, closing its
// handles, ending): read until nothing is held, or for a few seconds at most.
CensusCounts settled_census();
// Unloads the instance and tells whether its file stays mapped: a thread of the
// plug-in left running, or a reference it never gave back; empty once it is gone.
std::string judge_unloaded(PluginInstance& plugin, const std::string& dll);

// Windows the plug-in made that still exist, and all it made so far.
long long plugin_windows_left();
long long plugin_windows_made();

// A plain hidden top-level window of this thread, like a host's own.
HWND make_host_window();
// The host carries on after the plug-in is gone: seconds of delivered messages on
// this thread, the pointer moving across where the window stood, and any window the
// plug-in left asked to repaint. A plug-in that left its code behind crashes here.
void go_on_running(ValidateContext& ctx, const RECT& where, int seconds);
