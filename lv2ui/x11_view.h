// The X side of one UI: its own connection to the server, its window (a child
// of the host's or a top-level one) and the image it shows, in shared memory
// where the server offers it.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "surfaces/lice_bitmap.h"
#include "surfaces/lice_mem_bitmap.h"

struct X11View {
  Display* display = nullptr;
  Window window = 0;
  bool top_level = false;
  Atom wm_delete_window = 0;
  GC gc = nullptr;
  int scale = 1;
  int width = 0, height = 0;  // the window's pixels: the picture's times the scale

  XImage* image = nullptr;
  // The image's pixels as a surface when they are laid out as ours (32-bit
  // blue, green, red words); otherwise a scaled picture converted pixel by pixel.
  LICE_IBitmap* image_surface = nullptr;
  LICE_MemBitmap* converted = nullptr;
  bool use_shm = false;
  XShmSegmentInfo shm{};
  int shm_completion_type = -1;
  // The server still reads the shared image: it is not written until it is done.
  bool shm_pending = false;

  bool connection_lost = false;
};

// Opens the view's own connection; false (and one line on standard error) without one.
bool open_display(X11View& view);
// Creates the window, picture_width x picture_height times the view's scale,
// inside parent or, where parent is 0, as a top-level window of its own. The
// caller's XErrorTrap must be set. False when the window could not be made.
bool create_window(X11View& view, Window parent, int picture_width, int picture_height);
// Where the picture may be composed in place: the image itself at scale 1
// when it is laid out as our surfaces; null otherwise.
LICE_IBitmap* image_as_picture(X11View& view);
// Shows picture enlarged by the scale (as it is when it is the image itself). False when the server still
// reads the last picture: nothing was done, ask again after its completion event.
bool present(X11View& view, LICE_IBitmap* picture);
// Frees the image, the shared segment, the GC and the window, and closes the
// connection; safe on a view that was only partly made.
void close_view(X11View& view);
