// A built plug-in library loaded as Linux hosts load it: dlopen, the LV2 or
// LADSPA descriptor, and every call through that descriptor. The tests of the
// built libraries and the realtime-sanitizer host share it.
#pragma once
#include <dlfcn.h>
#include <ladspa.h>
#include <lv2/core/lv2.h>

#include <string>

enum class PluginKind { lv2, ladspa };

struct PluginLibrary {
  PluginKind kind = PluginKind::lv2;
  void* library = nullptr;
  const LV2_Descriptor* lv2 = nullptr;
  const LADSPA_Descriptor* ladspa = nullptr;
  std::string bundle;  // an LV2 bundle's folder, ending in '/'
  std::string error;   // why loading failed
  bool loaded() const { return lv2 || ladspa; }
};

// PATH is the bundle's binary for LV2, the library itself for LADSPA; the
// first descriptor is the plug-in.
inline PluginLibrary load_plugin_library(PluginKind kind, const std::string& path) {
  PluginLibrary p;
  p.kind = kind;
  p.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!p.library) {
    p.error = dlerror();
    return p;
  }
  if (kind == PluginKind::lv2) {
    const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(p.library, "lv2_descriptor"));
    p.lv2 = entry ? entry(0) : nullptr;
    p.bundle = path.substr(0, path.rfind('/') + 1);
  } else {
    const auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(p.library, "ladspa_descriptor"));
    p.ladspa = entry ? entry(0) : nullptr;
  }
  if (!p.loaded()) p.error = path + " has no plug-in descriptor";
  return p;
}

inline void close_plugin_library(PluginLibrary& p) {
  if (p.library) dlclose(p.library);
  p = PluginLibrary{};
}

struct PluginInstance {
  const PluginLibrary* plugin = nullptr;
  void* handle = nullptr;
};

// No host feature is offered: the plug-ins need none.
inline PluginInstance instantiate(const PluginLibrary& p, double rate) {
  const LV2_Feature* const no_features[] = {nullptr};
  void* handle = p.lv2 ? p.lv2->instantiate(p.lv2, rate, p.bundle.c_str(), no_features)
                       : p.ladspa->instantiate(p.ladspa, static_cast<unsigned long>(rate));
  return {&p, handle};
}

inline void connect_port(const PluginInstance& i, unsigned port, float* data) {
  if (i.plugin->lv2)
    i.plugin->lv2->connect_port(i.handle, port, data);
  else
    i.plugin->ladspa->connect_port(i.handle, port, data);
}

inline void activate(const PluginInstance& i) {
  if (i.plugin->lv2 && i.plugin->lv2->activate) i.plugin->lv2->activate(i.handle);
  if (i.plugin->ladspa && i.plugin->ladspa->activate) i.plugin->ladspa->activate(i.handle);
}

inline void deactivate(const PluginInstance& i) {
  if (i.plugin->lv2 && i.plugin->lv2->deactivate) i.plugin->lv2->deactivate(i.handle);
  if (i.plugin->ladspa && i.plugin->ladspa->deactivate) i.plugin->ladspa->deactivate(i.handle);
}

inline void run(const PluginInstance& i, unsigned frames) {
  if (i.plugin->lv2)
    i.plugin->lv2->run(i.handle, frames);
  else
    i.plugin->ladspa->run(i.handle, frames);
}

inline void cleanup(PluginInstance& i) {
  if (i.plugin->lv2)
    i.plugin->lv2->cleanup(i.handle);
  else
    i.plugin->ladspa->cleanup(i.handle);
  i.handle = nullptr;
}
