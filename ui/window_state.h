// Everything one skinned window holds: its skin, back buffer, controls and the
// state of the pointer and the keyboard. The window model runs over a state it
// is handed; the DLL keeps exactly one, each LV2 UI instance one of its own.
#pragma once
#include "surfaces/lice_bitmap.h"
#include "surfaces/lice_mem_bitmap.h"
#include "ui/window_layout.h"

class Component;
class ControlList;
class Slider;

// The eleven images the main window draws from; the controls never own them.
struct SkinImages {
  LICE_MemBitmap* background = nullptr;
  LICE_MemBitmap* knob = nullptr;
  LICE_MemBitmap* close = nullptr;
  LICE_MemBitmap* close_pressed = nullptr;
  LICE_MemBitmap* about = nullptr;
  LICE_MemBitmap* about_pressed = nullptr;
  LICE_MemBitmap* ebs_on = nullptr;
  LICE_MemBitmap* ebs_pressed = nullptr;
  LICE_MemBitmap* ebs_off = nullptr;
  LICE_MemBitmap* donate = nullptr;
  LICE_MemBitmap* donate_pressed = nullptr;
};

struct WindowState {
  // The shell's own context, for the shell functions (window_shell.h).
  void* shell = nullptr;

  SkinImages images;
  // 202 x 259, made and released by the shell; the model composes into it.
  LICE_IBitmap* back_buffer = nullptr;
  ControlList* control_list = nullptr;
  // Each slider by parameter number - 1; none where it could not be made.
  Slider* sliders[slider_count] = {};

  // Pointer: the slider holding it, the control under it, a drag of the window.
  Slider* capture_slider = nullptr;
  Component* hover_control = nullptr;
  bool dragging_window = false;
  int drag_anchor_x = 0;  // client point of the press that started the drag
  int drag_anchor_y = 0;

  // Keyboard: the focused control and its mark, hidden until a key is used.
  Component* focused_control = nullptr;
  bool focus_mark_shown = false;
  // Wheel turns smaller than a notch add up, for the slider they were made over.
  Component* wheel_control = nullptr;
  int wheel_remainder = 0;
};
