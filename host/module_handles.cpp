/*
 * Defines the handles and settings path shared across the plug-in, each null or empty until
 * assigned.
 */
#include "host/module_handles.h"

HINSTANCE module_instance = nullptr;
HWND main_window = nullptr;
HWND about_window = nullptr;
char settings_path[settings_path_size] = {};
