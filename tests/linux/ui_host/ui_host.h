// A small LV2 UI host for tests: finds the plug-in's X11 UI in its bundle with
// lilv, loads its library as a host does, gives each UI a parent window of its
// own on the X display, calls idle() and records every port write.
#pragma once
#include <X11/Xlib.h>
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UiHost {
 public:
  UiHost();
  ~UiHost();
  UiHost(const UiHost&) = delete;
  UiHost& operator=(const UiHost&) = delete;

  bool loaded() const { return descriptor_ != nullptr; }
  const std::string& failure() const { return failure_; }
  const LV2UI_Descriptor* descriptor() const { return descriptor_; }
  const std::string& bundle_path() const { return bundle_path_; }
  Display* display() const { return display_; }
  LV2_URID map(const char* uri);
  LV2_URID_Map* map_feature_data() { return &map_; }

 private:
  static LV2_URID map_uri(LV2_URID_Map_Handle handle, const char* uri);
  LilvWorld* world_ = nullptr;
  void* library_ = nullptr;
  const LV2UI_Descriptor* descriptor_ = nullptr;
  std::string bundle_path_;
  std::string failure_;
  Display* display_ = nullptr;
  std::vector<std::string> uris_;
  LV2_URID_Map map_{};
};

struct PortWrite {
  uint32_t port;
  float value;
};

struct UiOptions {
  int left = 0, top = 0;  // where the parent window stands on the screen
  float scale = 0;        // ui:scaleFactor offered; 0 offers none
  bool offer_map = true;
  Window parent = 0;                             // a parent of the test's choosing instead of the host's own
  const LV2UI_Descriptor* descriptor = nullptr;  // another than the bundle's, e.g. linked in
  bool offer_parent = true;                      // without, the UI makes a window of its own
};

// One UI in a parent window of the host's.
class HostedUi {
 public:
  HostedUi(UiHost& host, const UiOptions& options);
  ~HostedUi();
  HostedUi(const HostedUi&) = delete;
  HostedUi& operator=(const HostedUi&) = delete;

  bool instantiated() const { return handle_ != nullptr; }
  int idle();
  void port_event(uint32_t port, float value);
  // As a host that tears its window down before the UI's cleanup.
  void destroy_parent();
  // ui:showInterface; 0 when the UI offers none.
  int show();
  int hide();
  // The parent's pixels as 0xRRGGBB, rows top first.
  std::vector<uint32_t> screenshot(int width, int height);
  // Screen coordinates of a point of the UI's window.
  int screen_x(int x) const { return options_.left + x; }
  int screen_y(int y) const { return options_.top + y; }
  // Whether the keyboard focus is on the UI's window.
  bool has_focus();
  Window widget() const { return widget_; }
  LV2UI_Handle handle() const { return handle_; }

  std::vector<PortWrite> writes;
  int resized_width = 0, resized_height = 0;
  int last_idle = 0;

 private:
  static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                    const void* buffer);
  static int resize(LV2UI_Feature_Handle handle, int width, int height);
  UiHost& host_;
  UiOptions options_;
  Window parent_ = 0;
  Window widget_ = 0;
  const LV2UI_Descriptor* descriptor_;
  LV2UI_Handle handle_ = nullptr;
  const LV2UI_Idle_Interface* idle_ = nullptr;
  const LV2UI_Show_Interface* show_ = nullptr;
  float scale_value_ = 0;
  LV2_Options_Option option_list_[2] = {};
  LV2UI_Resize resize_{};
};

// Calls idle() of every UI and lets the server catch up until done() holds or
// the bound (seconds) passes; true when it held.
bool pump_until(const std::vector<HostedUi*>& uis, const std::function<bool()>& done, double bound = 20);
