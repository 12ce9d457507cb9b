#include "lv2ui/x_error_trap.h"

namespace {
// Only read and written by our entry points, which the host calls on its UI thread.
bool error_seen_flag = false;

int note_error(Display*, XErrorEvent*) {
  error_seen_flag = true;
  return 0;
}

// Xlib calls the exit handler of the display after this one; ours returns.
int ignore_io_error(Display*) { return 0; }

void mark_lost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }
}  // namespace

XErrorTrap::XErrorTrap()
    : host_error_handler_(XSetErrorHandler(note_error)),
      host_io_error_handler_(XSetIOErrorHandler(ignore_io_error)) {
  error_seen_flag = false;
}

XErrorTrap::~XErrorTrap() {
  XSetErrorHandler(host_error_handler_);
  XSetIOErrorHandler(host_io_error_handler_);
}

bool XErrorTrap::error_seen() {
  const bool seen = error_seen_flag;
  error_seen_flag = false;
  return seen;
}

void survive_lost_connection(Display* display, bool* lost) { XSetIOErrorExitHandler(display, mark_lost, lost); }
