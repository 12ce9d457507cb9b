// Instances of the built LADSPA library at a rate of the test's choice, run over
// whole signals in host-sized blocks.
#pragma once
#include <ladspa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plugins/stereo_plugin.h"
#include "tests/native/plugins/hosted_plugin.h"

// The library in this build tree, loaded as the other plug-in tests load it.
inline const LADSPA_Descriptor* tesmar_ladspa() { return built_plugin(PluginKind::ladspa).ladspa; }

// One instance at a rate with its eight controls, run in host-sized blocks.
class LadspaInstance {
 public:
  static constexpr int block_frames = 512;
  float controls[stereo_plugin::control_count];
  float clip = 0.0f;  // "Clip at full scale", off as hosts find it

  LadspaInstance(unsigned long rate, const int (&settings)[stereo_plugin::control_count]) : descriptor_(tesmar_ladspa()) {
    std::copy(std::begin(settings), std::end(settings), controls);
    handle_ = descriptor_->instantiate(descriptor_, rate);
    for (unsigned k = 0; k < stereo_plugin::control_count; ++k) descriptor_->connect_port(handle_, stereo_plugin::first_slider + k, &controls[k]);
    descriptor_->connect_port(handle_, stereo_plugin::ladspa_clip_port, &clip);
    descriptor_->activate(handle_);
  }
  ~LadspaInstance() { descriptor_->cleanup(handle_); }
  LadspaInstance(const LadspaInstance&) = delete;
  LadspaInstance& operator=(const LadspaInstance&) = delete;

  // Processes whole signals (outputs sized like the inputs) in blocks.
  void run(const std::vector<float>& left, const std::vector<float>& right, std::vector<float>& out_left,
           std::vector<float>& out_right) {
    out_left.resize(left.size());
    out_right.resize(left.size());
    for (size_t start = 0; start < left.size(); start += block_frames) {
      const size_t n = std::min<size_t>(block_frames, left.size() - start);
      connect(stereo_plugin::in_left, &left[start]);
      connect(stereo_plugin::in_right, &right[start]);
      connect(stereo_plugin::out_left, &out_left[start]);
      connect(stereo_plugin::out_right, &out_right[start]);
      descriptor_->run(handle_, n);
    }
  }

 private:
  void connect(unsigned port, const float* data) {
    descriptor_->connect_port(handle_, port, const_cast<float*>(data));
  }

  const LADSPA_Descriptor* descriptor_;
  LADSPA_Handle handle_;
};

// The window's defaults in control order, EBS as given.
inline void default_controls(int (&settings)[stereo_plugin::control_count], int ebs) {
  const ToneSettings defaults = default_tone_settings();
  std::copy(std::begin(defaults.percent), std::end(defaults.percent), settings);
  settings[stereo_plugin::slider_count] = ebs;
}
