// Handles the whole plug-in shares; set once by init and the windows' creation.
#pragma once
#include <windows.h>

constexpr int settings_path_size = 260;

extern HINSTANCE module_instance;
extern HWND main_window;
extern HWND about_window;
extern char settings_path[settings_path_size];
