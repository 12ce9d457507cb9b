#include "lv2ui/x_error_trap.h"

namespace {
// Only read and written by our entry points, which the host calls on its UI
// thread. A count, so traps may nest: each sees the errors since it was set.
unsigned long errors_seen = 0;

int note_error(Display*, XErrorEvent*) {
  ++errors_seen;
  return 0;
}

// Xlib calls the exit handler of the display after this one; ours returns.
int ignore_io_error(Display*) { return 0; }

void mark_lost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }
}  // namespace

XErrorTrap::XErrorTrap()
    : host_error_handler_(XSetErrorHandler(note_error)),
      host_io_error_handler_(XSetIOErrorHandler(ignore_io_error)),
      errors_at_start_(errors_seen) {}

XErrorTrap::~XErrorTrap() {
  XSetErrorHandler(host_error_handler_);
  XSetIOErrorHandler(host_io_error_handler_);
}

bool XErrorTrap::error_seen() const { return errors_seen != errors_at_start_; }

void survive_lost_connection(Display* display, bool* lost) {
  XSetIOErrorExitHandler(display, mark_lost, lost);
}
