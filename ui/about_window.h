// The about panel: one image in a frameless window, hidden again by the next
// mouse press that its capture brings it.
#pragma once
#include <windows.h>

#include "surfaces/lice_mem_bitmap.h"
#include "surfaces/lice_sys_bitmap.h"
#include "ui/window_layout.h"

// Set by the window's creation; the handle outlives the window.
extern HWND about_window;
// Made by the window's creation, released and cleared by its destruction.
extern LICE_SysBitmap* about_surface;
extern LICE_MemBitmap* about_image;

// The panel's name, and the lines its image shows, for screen readers.
extern const wchar_t about_window_title[];
extern const wchar_t about_text[];

INT_PTR CALLBACK about_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
