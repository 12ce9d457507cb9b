/*
 * Loads the plug-in's X11 UI through lilv and dlopen and hosts instances of it in test windows.
 * UiHost opens the display, finds the UI's binary, bundle and descriptor, and serves a URID map;
 * HostedUi makes a parent window the size of the skin times the scale, hands the UI its features,
 * and records the UI's port writes and resize requests. Tests drive instances through idle(),
 * which pump_until calls on every listed UI until a condition holds or time runs out. UiHost must
 * outlive every HostedUi, which uses its display, map and descriptor.
 */
#include "tests/linux/ui_host/ui_host.h"

#include <X11/Xutil.h>
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {
const char* const plugin_uri = "urn:tesmar:dsp";
constexpr int skin_width = 202, skin_height = 259;
}  // namespace

UiHost::UiHost() {
  map_.handle = this;
  map_.map = map_uri;
  // Without a display the constructor returns before lilv is touched, so world_ and library_ stay
  // empty and the destructor skips them.
  display_ = XOpenDisplay(nullptr);
  if (!display_) {
    failure_ = "no X display";
    return;
  }
  world_ = lilv_world_new();
  lilv_world_load_all(world_);
  LilvNode* uri = lilv_new_uri(world_, plugin_uri);
  LilvNode* x11_ui = lilv_new_uri(world_, LV2_UI__X11UI);
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
  LilvUIs* uis = plugin ? lilv_plugin_get_uis(plugin) : nullptr;
  const LilvUI* found = nullptr;
  LILV_FOREACH(uis, i, uis) {
    const LilvUI* ui = lilv_uis_get(uis, i);
    // When the plug-in lists several X11 UIs the last one found is taken.
    if (lilv_ui_is_a(ui, x11_ui)) found = ui;
  }
  if (!found) {
    failure_ = plugin ? "the plug-in declares no X11 UI" : "the plug-in is not in LV2_PATH";
  } else {
    char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(found)), nullptr);
    char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(found)), nullptr);
    bundle_path_ = bundle;
    const std::string ui_uri = lilv_node_as_uri(lilv_ui_get_uri(found));
    library_ = dlopen(binary, RTLD_NOW | RTLD_LOCAL);
    auto entry =
        library_ ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library_, "lv2ui_descriptor")) : nullptr;
    // The loop stops at the first index the library answers with null; if several descriptors
    // carry the UI's URI, the last wins.
    for (uint32_t k = 0; entry && entry(k); ++k) {
      if (ui_uri == entry(k)->URI) descriptor_ = entry(k);
    }
    if (!descriptor_)
      failure_ = std::string("cannot load the UI from ") + binary + (library_ ? "" : dlerror());
    lilv_free(binary);
    lilv_free(bundle);
  }
  lilv_uis_free(uis);
  lilv_node_free(x11_ui);
  lilv_node_free(uri);
}

UiHost::~UiHost() {
  if (library_) dlclose(library_);
  if (world_) lilv_world_free(world_);
  if (display_) XCloseDisplay(display_);
}

// IDs are the list index plus one, so 0 is never handed out: the first URI seen maps to 1, the
// second to 2, and the first again to 1.
LV2_URID UiHost::map(const char* uri) {
  for (size_t i = 0; i < uris_.size(); ++i) {
    if (uris_[i] == uri) return LV2_URID(i + 1);
  }
  uris_.push_back(uri);
  return LV2_URID(uris_.size());
}

LV2_URID UiHost::map_uri(LV2_URID_Map_Handle handle, const char* uri) {
  return static_cast<UiHost*>(handle)->map(uri);
}

HostedUi::HostedUi(UiHost& host, const UiOptions& options)
    : host_(host),
      options_(options),
      descriptor_(options.descriptor ? options.descriptor : host.descriptor()) {
  Display* d = host.display();
  // Scale is rounded half up, so 2.0 gives 2 and 1.4 gives 1; zero or a negative scale means 1 and
  // no options feature below.
  const int scale = options.scale > 0 ? static_cast<int>(options.scale + 0.5f) : 1;
  // Placed by the host alone, where the test aims: no window manager moves it.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  // Any pixel still this colour has not been drawn by the UI, which tests use to wait for the
  // first drawing.
  attributes.background_pixel = 0x00FF00FF;  // a colour the skin never has
  parent_ = XCreateWindow(d, DefaultRootWindow(d), options.left, options.top, skin_width * scale,
                          skin_height * scale, 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(d, parent_);
  XSync(d, False);

  resize_.handle = this;
  resize_.ui_resize = resize;
  // The option points at this member, so the value lives as long as the HostedUi rather than the
  // constructor.
  scale_value_ = options.scale;
  option_list_[0] = {LV2_OPTIONS_INSTANCE,          0,
                     host.map(LV2_UI__scaleFactor), sizeof(float),
                     host.map(LV2_ATOM__Float),     &scale_value_};
  const LV2_Feature map_feature = {LV2_URID__map, host.map_feature_data()};
  // A test can give a window id of its own here, such as one that does not exist.
  const Window given_parent = options.parent ? options.parent : parent_;
  const LV2_Feature parent_feature = {LV2_UI__parent,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(given_parent))};
  const LV2_Feature resize_feature = {LV2_UI__resize, &resize_};
  const LV2_Feature options_feature = {LV2_OPTIONS__options, option_list_};
  std::vector<const LV2_Feature*> features = {&resize_feature};
  if (options.offer_parent) features.push_back(&parent_feature);
  if (options.offer_map) features.push_back(&map_feature);
  if (options.scale > 0) features.push_back(&options_feature);
  features.push_back(nullptr);

  LV2UI_Widget widget = nullptr;
  const LV2UI_Descriptor* descriptor = descriptor_;
  handle_ = descriptor->instantiate(descriptor, plugin_uri, host.bundle_path().c_str(), write, this, &widget,
                                    features.data());
  // An X11 UI returns its window id inside the widget pointer.
  widget_ = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
  if (handle_ && descriptor->extension_data) {
    idle_ = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    show_ = static_cast<const LV2UI_Show_Interface*>(descriptor->extension_data(LV2_UI__showInterface));
  }
}

HostedUi::~HostedUi() {
  // The UI is cleaned up while its parent still exists; destroy_parent() then removes the parent.
  if (handle_) descriptor_->cleanup(handle_);
  destroy_parent();
}

void HostedUi::destroy_parent() {
  if (parent_) XDestroyWindow(host_.display(), parent_);
  parent_ = 0;
  // Syncing makes any error from the destruction arrive now, while the test's handlers are in
  // place.
  XSync(host_.display(), False);
}

// last_idle keeps the result for tests; it is 0 when there is no instance or no idle interface.
int HostedUi::idle() { return last_idle = idle_ && handle_ ? idle_->idle(handle_) : 0; }

bool HostedUi::has_focus() {
  Window focus = 0;
  int revert;
  XGetInputFocus(host_.display(), &focus, &revert);
  return handle_ && focus == widget_;
}

int HostedUi::show() { return show_ ? show_->show(handle_) : -1; }
int HostedUi::hide() { return show_ ? show_->hide(handle_) : -1; }

void HostedUi::port_event(uint32_t port, float value) {
  descriptor_->port_event(handle_, port, sizeof value, 0, &value);
}

std::vector<uint32_t> HostedUi::screenshot(int width, int height) {
  std::vector<uint32_t> pixels;
  // The parent is read, so the picture holds the UI's child window as composed inside it; on
  // failure the empty vector never equals an expected picture.
  XImage* image = XGetImage(host_.display(), parent_, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return pixels;
}

void HostedUi::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                     const void* buffer) {
  float value = 0;
  // Only a four-byte float with format 0 is decoded; any other write is recorded with -1.
  if (format == 0 && size == sizeof value) std::memcpy(&value, buffer, sizeof value);
  static_cast<HostedUi*>(controller)
      ->writes.push_back({port, format == 0 && size == sizeof value ? value : -1.0f});
}

int HostedUi::resize(LV2UI_Feature_Handle handle, int width, int height) {
  auto* ui = static_cast<HostedUi*>(handle);
  ui->resized_width = width;
  ui->resized_height = height;
  return 0;
}

bool pump_until(const std::vector<HostedUi*>& uis, const std::function<bool()>& done, double bound) {
  // bound is in seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(bound);
  while (true) {
    for (HostedUi* ui : uis) ui->idle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    // The 1 ms pause gives the X server time between idle calls.
    usleep(1000);  // a host's idle timer: the UI's server has time to answer
  }
}
