// Points a loaded plug-in's per-user folder (the user's roaming application
// data, where it keeps settings its own folder cannot hold) at a folder named
// by the environment variable below, so that checks never touch the user's own
// settings and each can start from a folder of its own. Child processes
// inherit the variable, and so the folder.
#pragma once
#include <windows.h>

constexpr const char* per_user_folder_variable = "DSP_HOST_PER_USER_FOLDER";

// Redirects the plug-in's shell lookups when the variable is set; true when
// it is set and the plug-in's import could be redirected.
bool redirect_per_user_folder(HMODULE plugin);
