/*
 * Owns the X side of one UI: its connection, its window, its GC and the XImage that carries the
 * composed picture to the server. create_window makes the window and then the image, in a
 * shared-memory segment when the server accepts one and in plain heap memory otherwise. When the
 * image's pixel layout matches the surfaces' 32-bit layout, the image is wrapped directly;
 * otherwise a separate bitmap is converted into it at each present. present scales and converts as
 * needed, then sends the image. With shared memory, present refuses further work until
 * handle_event sees the completion event. close_view undoes everything in turn and resets the
 * view.
 */
#include "lv2ui/x11_view.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "lv2ui/x_error_trap.h"
#include "surfaces/scale_up.h"

namespace {

// An XImage's own pixels as a surface: rows top first, bytes_per_line apart.
class XImageSurface : public LICE_IBitmap {
 public:
  // Borrows the image and never frees it; resize always fails, so the surface keeps the image's
  // size.
  explicit XImageSurface(XImage* image) : image_(image) {}
  uint32_t* pixels() override { return reinterpret_cast<uint32_t*>(image_->data); }
  int width() override { return image_->width; }
  int height() override { return image_->height; }
  // bytes_per_line counts bytes, so dividing by 4 gives 32-bit pixels per row; this is exact
  // because laid_out_as_surfaces requires a multiple of 4.
  int row_stride() override { return image_->bytes_per_line / 4; }
  bool resize(int, int) override { return false; }

 private:
  XImage* image_;
};

// Requires 32-bit little-endian words with red in bits 16..23, green in bits 8..15 and blue in
// bits 0..7, so the surfaces can write the image's bytes in place.
bool laid_out_as_surfaces(const XImage* image) {
  return image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
         image->blue_mask == 0xff && image->byte_order == LSBFirst && image->bytes_per_line % 4 == 0;
}

// Shared memory only helps on the machine of the server, and a server may
// refuse the segment: the attach is tried and checked once, here.
bool attach_shared_image(X11View& view, Visual* visual, int depth) {
  if (!XShmQueryExtension(view.display)) {
    return false;
  }
  // With null data this call only lays out the image; the segment is then sized from its
  // bytes_per_line times its height.
  view.image =
      XShmCreateImage(view.display, visual, depth, ZPixmap, nullptr, &view.shm, view.width, view.height);
  if (!view.image) {
    return false;
  }
  view.shm.shmid = shmget(IPC_PRIVATE, size_t(view.image->bytes_per_line) * view.height, IPC_CREAT | 0600);
  if (view.shm.shmid >= 0) {
    view.shm.shmaddr = view.image->data = static_cast<char*>(shmat(view.shm.shmid, nullptr, 0));
    // shmat signals failure with (void*)-1, not null; the address is reset to null so the later
    // checks read it as having no segment.
    if (view.shm.shmaddr == reinterpret_cast<char*>(-1)) view.shm.shmaddr = view.image->data = nullptr;
  }
  bool attached = false;
  if (view.shm.shmaddr) {
    XErrorTrap trap;
    view.shm.readOnly = False;
    // XShmAttach's refusal arrives asynchronously, so XSync waits for the server's answer and the
    // trap records whether an error came. A server on another machine refuses here.
    attached = XShmAttach(view.display, &view.shm) && (XSync(view.display, False), !trap.error_seen());
  }
  // Marked for removal now, so the segment goes with the last detach even if
  // the host dies.
  if (view.shm.shmid >= 0) shmctl(view.shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (view.shm.shmaddr) shmdt(view.shm.shmaddr);
    // Data is cleared before XDestroyImage so that it does not try to free the shared mapping.
    view.image->data = nullptr;
    XDestroyImage(view.image);
    view.image = nullptr;
    // The segment info is reset to empty, so no stale id or address outlives the failed attach.
    view.shm = XShmSegmentInfo{};
    return false;
  }
  // handle_event compares each event's type against this number to clear shm_pending.
  view.shm_completion_type = XShmGetEventBase(view.display) + ShmCompletion;
  return true;
}

bool create_plain_image(X11View& view, Visual* visual, int depth) {
  // A bitmap pad of 32 with bytes_per_line 0 lets Xlib compute the row stride; the pixels are then
  // allocated zeroed, bytes_per_line for each row.
  view.image = XCreateImage(view.display, visual, depth, ZPixmap, 0, nullptr, view.width, view.height, 32, 0);
  if (!view.image) {
    return false;
  }
  view.image->data = static_cast<char*>(std::calloc(size_t(view.image->bytes_per_line), size_t(view.height)));
  // On allocation failure the image stays in view.image with null data, and close_view still
  // destroys it.
  return view.image->data != nullptr;
}

void mark_as_top_level(X11View& view) {
  // With WM_DELETE_WINDOW listed, the window manager sends a ClientMessage on close instead of
  // cutting the connection.
  view.wm_delete_window = XInternAtom(view.display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(view.display, view.window, &view.wm_delete_window, 1);
  XStoreName(view.display, view.window, "Tesmar DSP");
  // The skin has one size: the window manager offers no resizing.
  XSizeHints hints{};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = view.width;
  hints.min_height = hints.max_height = view.height;
  XSetWMNormalHints(view.display, view.window, &hints);
}

// Writes picture (already scaled) into an image of another layout, pixel by pixel.
void convert_into(XImage* image, LICE_IBitmap* picture) {
  // The picture is read with its own row stride and must be at least as large as the image.
  const uint32_t* pixels = picture->pixels();
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const uint32_t p = pixels[y * picture->row_stride() + x];
      // Places an 8-bit channel into the field its mask marks. For mask 0xf800 (5 bits at shift
      // 11), a value of 0xff becomes 0x1f shifted by 11, giving 0xf800; a field wider than 8 bits
      // shifts the value left instead.
      auto channel = [](unsigned long value8, unsigned long mask) -> unsigned long {
        if (!mask) return 0;
        int shift = 0, bits = 0;
        while (!(mask >> shift & 1)) ++shift;
        while (mask >> (shift + bits) & 1) ++bits;
        return (bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits)) << shift;
      };
      // XPutPixel handles the image's own bits per pixel and byte order.
      XPutPixel(image, x, y,
                channel(p >> 16 & 0xff, image->red_mask) | channel(p >> 8 & 0xff, image->green_mask) |
                    channel(p & 0xff, image->blue_mask));
    }
  }
}

}  // namespace

bool open_display(X11View& view) {
  view.display = XOpenDisplay(nullptr);
  if (!view.display) {
    std::fprintf(stderr, "tesmar UI: cannot open the X display; no window can be shown\n");
    return false;
  }
  // From here on, a lost connection sets connection_lost instead of ending the process.
  survive_lost_connection(view.display, &view.connection_lost);
  return true;
}

bool create_window(X11View& view, Window parent, int picture_width, int picture_height) {
  Display* d = view.display;
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  const int depth = DefaultDepth(d, screen);
  // For example, a picture 400 pixels wide at scale 2 makes a window 800 pixels wide.
  view.width = picture_width * view.scale;
  view.height = picture_height * view.scale;
  // Parent 0 means no host window: the window becomes a child of the root and gets window-manager
  // properties.
  view.top_level = parent == 0;
  XErrorTrap trap;
  // The screen's own visual and colormap, whatever the parent's are, so the
  // image always matches the window.
  XSetWindowAttributes attributes{};
  attributes.colormap = DefaultColormap(d, screen);
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;  // the picture covers every pixel: no flash of a background
  attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
  view.window = XCreateWindow(d, view.top_level ? RootWindow(d, screen) : parent, 0, 0, view.width,
                              view.height, 0, depth, InputOutput, visual,
                              CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
  // A parent that is no window (or a refusal) shows as an error by the next round trip.
  XSync(d, False);
  // Nothing is made on a window that failed; close_view frees whatever is set.
  if (trap.error_seen() || view.connection_lost) {
    return false;
  }
  if (view.top_level) mark_as_top_level(view);
  view.gc = XCreateGC(d, view.window, 0, nullptr);
  // The code tries shared memory first, then a plain image; use_shm records which was used, and
  // present and close_view follow it.
  view.use_shm = attach_shared_image(view, visual, depth);
  if (!view.use_shm && !create_plain_image(view, visual, depth)) {
    return false;
  }
  if (laid_out_as_surfaces(view.image)) {
    view.image_surface = new (std::nothrow) XImageSurface(view.image);
  } else {
    // converted holds the picture at window size in the surfaces' layout; present converts it into
    // the image pixel by pixel.
    view.converted = new (std::nothrow) LICE_MemBitmap(view.width, view.height);
    view.image_surface = view.converted;
  }
  XSync(d, False);
  // A null image_surface means an allocation failed. The second XSync brings in any errors from
  // the GC and image requests.
  return view.image_surface && !trap.error_seen() && !view.connection_lost;
}

LICE_IBitmap* image_as_picture(X11View& view) {
  // At scale 1 with a matching layout, the caller composes straight into the image and present
  // copies nothing; otherwise the caller needs its own back buffer.
  return view.scale == 1 && !view.converted ? view.image_surface : nullptr;
}

bool present(X11View& view, LICE_IBitmap* picture) {
  if (view.shm_pending) {
    return false;
  }
  // A picture other than image_surface is scaled up into it, either into the image itself or into
  // converted when the layouts differ.
  if (picture != view.image_surface) scale_up(view.image_surface, picture, view.scale);
  if (view.converted) convert_into(view.image, view.converted);
  if (view.use_shm) {
    // The final True asks for a completion event; shm_pending holds back later presents until
    // handle_event clears it.
    XShmPutImage(view.display, view.window, view.gc, view.image, 0, 0, 0, 0, view.width, view.height, True);
    view.shm_pending = true;
  } else {
    XPutImage(view.display, view.window, view.gc, view.image, 0, 0, 0, 0, view.width, view.height);
  }
  // XFlush sends the request without waiting for the server, so a present never blocks on a round
  // trip.
  XFlush(view.display);
  return true;
}

void close_view(X11View& view) {
  // When image_surface is the wrapper, it is deleted here; when it is converted, the single delete
  // below frees it, so nothing is freed twice.
  if (view.image_surface != view.converted) delete view.image_surface;
  delete view.converted;
  view.image_surface = view.converted = nullptr;
  if (!view.display) {
    return;
  }
  if (view.image) {
    if (view.use_shm) {
      // On a lost connection no request is sent, but the local mapping is still detached.
      if (!view.connection_lost) XShmDetach(view.display, &view.shm);
      shmdt(view.shm.shmaddr);
      // Data is cleared so XDestroyImage does not free the shared mapping.
      view.image->data = nullptr;
    }
    XDestroyImage(view.image);  // frees a plain image's pixels with it
    view.image = nullptr;
  }
  if (view.gc) XFreeGC(view.display, view.gc);
  if (view.window) XDestroyWindow(view.display, view.window);
  XCloseDisplay(view.display);
  // The view is reset to its defaults, so a second call finds nothing left to free.
  view = X11View{};
}
