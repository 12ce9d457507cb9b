// X errors and a lost connection must never end the host. Xlib's handlers are
// global to the process and its defaults exit; while one of our entry points
// runs, our own handlers stand in and the host's come back when it returns.
#pragma once
#include <X11/Xlib.h>

class XErrorTrap {
 public:
  XErrorTrap();
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Whether a protocol error arrived since the trap was set.
  bool error_seen() const;

 private:
  XErrorHandler host_error_handler_;
  XIOErrorHandler host_io_error_handler_;
  unsigned long errors_at_start_;
};

// Makes a lost connection to this display mark *lost instead of exiting the
// process; every later call on the display then does nothing.
void survive_lost_connection(Display* display, bool* lost);
