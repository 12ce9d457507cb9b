// The plug-in's window for Linux hosts, as an LV2 UI (ui:X11UI): one window
// state per instance over the window model, shown in an X window of its own
// connection. Everything X happens in idle(), which the host calls often.
#include <X11/XKBlib.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "lv2ui/embedded_skin.h"
#include "lv2ui/ui_instance.h"
#include "lv2ui/ui_ports.h"
#include "lv2ui/ui_scale.h"
#include "lv2ui/x11_events.h"
#include "lv2ui/x_error_trap.h"
#include "plugins/lv2_ui_identity.h"
#include "resources/skin_image_table.h"
#include "settings/slider_settings.h"
#include "ui/window_model.h"

namespace {

const void* feature(const LV2_Feature* const* features, const char* uri) {
  for (int i = 0; features && features[i]; ++i) {
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  }
  return nullptr;
}

void destroy(UiInstance* ui) {
  release_controls(ui->state);
  release_embedded_skin(ui->state.images);
  delete ui->about_panel;
  delete ui->own_back_buffer;
  close_view(ui->view);
  delete ui;
}

// The plug-in's own defaults until the host tells the ports' values.
void start_from_defaults(UiInstance& ui) {
  const ToneSettings defaults = default_tone_settings();
  for (int i = 0; i < slider_count; ++i) ui.percent[i] = defaults.percent[i];
  ui.switch_on = defaults.vbass_enable != 0;
  load_slider_percents(ui.state, ui.percent);
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*,
                         LV2UI_Write_Function write_function, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
  if (!feature(features, LV2_URID__map)) {
    std::fprintf(stderr, "tesmar UI: the host offers no urid:map; the UI cannot start\n");
    return nullptr;
  }
  if (!write_function) {
    std::fprintf(stderr, "tesmar UI: the host gives no way to write the ports; the UI cannot start\n");
    return nullptr;
  }
  UiInstance* ui = new (std::nothrow) UiInstance;
  if (!ui || !open_display(ui->view)) {
    delete ui;
    return nullptr;
  }
  ui->write_function = write_function;
  ui->controller = controller;
  ui->state.shell = ui;
  XErrorTrap trap;
  // Held keys then give one press each and no releases in between.
  XkbSetDetectableAutoRepeat(ui->view.display, True, nullptr);
  ui->view.scale = ui_scale(features, ui->view.display);
  const Window parent = reinterpret_cast<uintptr_t>(feature(features, LV2_UI__parent));
  if (!create_window(ui->view, parent, main_window_width, main_window_height)) {
    std::fprintf(stderr, "tesmar UI: the X server refused the window\n");
    destroy(ui);
    return nullptr;
  }
  // At scale 1 the window model composes straight into the image the server reads.
  ui->state.back_buffer = image_as_picture(ui->view);
  if (!ui->state.back_buffer) {
    ui->own_back_buffer = new (std::nothrow) LICE_MemBitmap(main_window_width, main_window_height);
    if (!ui->own_back_buffer || !ui->own_back_buffer->pixels()) {
      std::fprintf(stderr, "tesmar UI: no memory for the window's picture\n");
      destroy(ui);
      return nullptr;
    }
    ui->state.back_buffer = ui->own_back_buffer;
  }
  load_embedded_skin(ui->state.images);
  ui->about_panel = load_embedded_png(IDP_ABOUT_PANEL);
  create_controls(ui->state);
  start_from_defaults(*ui);
  if (const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize)))
    resize->ui_resize(resize->handle, ui->view.width, ui->view.height);
  // In a host's window the UI shows with it; a window of its own waits for show().
  if (!ui->view.top_level) XMapWindow(ui->view.display, ui->view.window);
  XFlush(ui->view.display);
  *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->view.window));
  return ui;
}

void cleanup(LV2UI_Handle handle) {
  XErrorTrap trap;
  destroy(static_cast<UiInstance*>(handle));
}

void port_event(LV2UI_Handle handle, uint32_t port, uint32_t buffer_size, uint32_t format,
                const void* buffer) {
  if (format == 0 && buffer_size == sizeof(float))
    receive_port_value(*static_cast<UiInstance*>(handle), port, format, buffer);
}

// Events first, then at most one picture, and only when something changed:
// with nothing to do, no request goes to the server.
int idle(LV2UI_Handle handle) {
  UiInstance& ui = *static_cast<UiInstance*>(handle);
  X11View& view = ui.view;
  if (view.connection_lost) return 1;
  XErrorTrap trap;
  while (!view.connection_lost && XPending(view.display)) {
    XEvent event;
    XNextEvent(view.display, &event);
    handle_event(ui, event);
  }
  if (!view.connection_lost && ui.dirty && !view.shm_pending) {
    compose_picture(ui);
    ui.dirty = !present(view, ui.state.back_buffer);
  }
  return ui.closed || view.connection_lost ? 1 : 0;
}

int show(LV2UI_Handle handle) {
  UiInstance& ui = *static_cast<UiInstance*>(handle);
  if (ui.view.connection_lost) return 1;
  XErrorTrap trap;
  ui.closed = false;
  XMapRaised(ui.view.display, ui.view.window);
  XFlush(ui.view.display);
  return 0;
}

int hide(LV2UI_Handle handle) {
  UiInstance& ui = *static_cast<UiInstance*>(handle);
  if (ui.view.connection_lost) return 1;
  XErrorTrap trap;
  XUnmapWindow(ui.view.display, ui.view.window);
  XFlush(ui.view.display);
  return 0;
}

const LV2UI_Idle_Interface idle_interface = {idle};
const LV2UI_Show_Interface show_interface = {show, hide};

const void* extension_data(const char* uri) {
  if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idle_interface;
  if (std::strcmp(uri, LV2_UI__showInterface) == 0) return &show_interface;
  return nullptr;
}

const LV2UI_Descriptor descriptor = {lv2_ui_uri, instantiate, cleanup, port_event, extension_data};
}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &descriptor : nullptr;
}
