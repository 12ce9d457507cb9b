// A built plug-in (LV2 or LADSPA) run as a host runs it: one instance with
// buffers of its own on every port, the controls at the plug-in's defaults.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugins/stereo_plugin.h"
#include "settings/slider_settings.h"
#include "tests/native/plugins/plugin_library.h"

// The libraries as the native build lays them out (tests run in the tree).
inline const PluginLibrary& built_plugin(PluginKind kind) {
  static const PluginLibrary lv2 = load_plugin_library(PluginKind::lv2, "lv2/tesmar.lv2/tesmar.so");
  static const PluginLibrary ladspa = load_plugin_library(PluginKind::ladspa, "ladspa/tesmar_ladspa.so");
  return kind == PluginKind::lv2 ? lv2 : ladspa;
}

inline const char* kind_name(PluginKind kind) { return kind == PluginKind::lv2 ? "LV2" : "LADSPA"; }

// A short stereo test signal: a bass note, a high tone and a little noise,
// different in the two channels.
inline std::vector<float> test_signal(int frames, unsigned seed = 1) {
  std::vector<float> s(2 * frames);
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    s[2 * i] = 0.4f * std::sin(0.0078f * i) + 0.1f * std::sin(0.41f * i) + 0.02f * noise;
    s[2 * i + 1] = 0.3f * std::sin(0.0091f * i + 1.0f) + 0.1f * std::sin(0.29f * i) - 0.02f * noise;
  }
  return s;
}

class HostedPlugin {
 public:
  static constexpr int max_frames = 8192;

  HostedPlugin(PluginKind kind, double rate) : instance_(instantiate(built_plugin(kind), rate)) {
    for (unsigned k = 0; k < stereo_plugin::slider_count; ++k)
      control[k] = static_cast<float>(slider_settings[k].default_percent);
    control[stereo_plugin::slider_count] = static_cast<float>(default_vbass_enable);
    for (unsigned port = 0; port < stereo_plugin::first_slider; ++port)
      connect_port(instance_, port, audio_[port].data());
    for (unsigned k = 0; k < stereo_plugin::control_count; ++k) connect_port(instance_, stereo_plugin::first_slider + k, &control[k]);
    if (kind == PluginKind::lv2) connect_port(instance_, stereo_plugin::enabled_switch, &enabled);
    connect_port(instance_, kind == PluginKind::lv2 ? stereo_plugin::clip_switch : stereo_plugin::ladspa_clip_port,
                 &clip);
    activate(instance_);
  }
  ~HostedPlugin() {
    deactivate(instance_);
    cleanup(instance_);
  }
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  // Runs an interleaved stereo signal in one block; gives the output, interleaved.
  std::vector<float> run_block(const std::vector<float>& input) {
    const int frames = static_cast<int>(input.size() / 2);
    for (int i = 0; i < frames; ++i) {
      audio_[stereo_plugin::in_left][i] = input[2 * i];
      audio_[stereo_plugin::in_right][i] = input[2 * i + 1];
    }
    run(instance_, static_cast<unsigned>(frames));
    std::vector<float> output(input.size());
    for (int i = 0; i < frames; ++i) {
      output[2 * i] = audio_[stereo_plugin::out_left][i];
      output[2 * i + 1] = audio_[stereo_plugin::out_right][i];
    }
    return output;
  }

  void restart() {
    deactivate(instance_);
    activate(instance_);
  }

  float control[stereo_plugin::control_count];  // the sliders in parameter order, then the EBS switch
  float enabled = 1.0f;                         // LV2's bypass (lv2:enabled)
  float clip = 0.0f;                            // "Clip at full scale", off by default

 private:
  PluginInstance instance_;
  std::vector<float> audio_[4] = {std::vector<float>(max_frames), std::vector<float>(max_frames),
                                  std::vector<float>(max_frames), std::vector<float>(max_frames)};
};

class BuiltPluginTest : public ::testing::TestWithParam<PluginKind> {
 protected:
  void SetUp() override {
    const PluginLibrary& p = built_plugin(GetParam());
    ASSERT_TRUE(p.loaded()) << p.error;
  }
};

inline std::string kind_test_name(const ::testing::TestParamInfo<PluginKind>& info) {
  return kind_name(info.param);
}
