#include <gtest/gtest.h>

#include <cstring>

#include "dsp/tone_parameters.h"
#include "processor_fixture.h"

namespace {

// The DLL's set as the library holds it at load: no test of this program
// writes it (each has a set of its own). The oscillator's step is not written
// in the initializer but derived from the load frequency (65 Hz) before any host
// call, and blocks that come before init play without EBS.
TEST(ToneParametersAtLoad, StepDerivedFromTheLoadFrequencyAndEbsOff) {
  EXPECT_DOUBLE_EQ(tone_parameters.vbass_phase_step, 0.00926092290249433);  // 65 × 6.28318 / 44100
  EXPECT_EQ(tone_parameters.vbass_enable, 0);
}

class ToneParameterMapping : public ProcessorTest {
 protected:
  // The field that parameter `number` writes.
  double field(int number) const {
    const std::atomic<double>* fields[] = {nullptr,          &parameters.bass_freq, &parameters.bass,
                                           &parameters.treb_freq, &parameters.treb,  &parameters.preamp,
                                           &parameters.vbass_freq, &parameters.vbass_gain};
    return *fields[number];
  }
  void set(int number, int percent) { set_tone_parameter(parameters, number, percent); }
};

TEST_F(ToneParameterMapping, EndsOfTheSliderRange) {
  struct Case {
    int number;
    double at_0, at_100;
  };
  const Case cases[] = {
      {1, 0.002357, 0.010357}, {2, 0.0, 7.0}, {3, 0.183077, 0.383077}, {4, 0.0, 3.0},
      {5, 0.0, 2.0},           {6, 40.0, 80.0}, {7, 0.0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    set(c.number, 0);
    EXPECT_DOUBLE_EQ(field(c.number), c.at_0);
    set(c.number, 100);
    EXPECT_DOUBLE_EQ(field(c.number), c.at_100);
  }
  set(6, 0);
  EXPECT_DOUBLE_EQ(parameters.vbass_phase_step, 0.00569902947845805);
  set(6, 100);
  EXPECT_DOUBLE_EQ(parameters.vbass_phase_step, 0.0113980589569161);
}

TEST_F(ToneParameterMapping, DefaultSettingsGiveTheFirstValuesTheProcessorSees) {
  apply_default_settings(1);
  const ToneParameters& s = parameters;
  EXPECT_DOUBLE_EQ(s.bass_freq, 0.008997);
  EXPECT_DOUBLE_EQ(s.bass, 1.75);
  EXPECT_DOUBLE_EQ(s.treb_freq, 0.183077);
  EXPECT_DOUBLE_EQ(s.treb, 1.41);
  EXPECT_DOUBLE_EQ(s.preamp, 1.4);
  EXPECT_DOUBLE_EQ(s.vbass_freq, 46.8);
  EXPECT_DOUBLE_EQ(s.vbass_phase_step, 0.006667864489795918);
  EXPECT_DOUBLE_EQ(s.vbass_gain, 0.94);
  EXPECT_EQ(s.vbass_enable, 1);
}

TEST_F(ToneParameterMapping, FrequencyAtHalfGivesSixtyHertzAndItsStep) {
  set(6, 50);
  EXPECT_EQ(parameters.vbass_freq, 60.0);
  EXPECT_DOUBLE_EQ(parameters.vbass_phase_step, 0.00854854421768707);  // 376.9908 / 44100
}

TEST_F(ToneParameterMapping, NumbersOutsideOneToSevenChangeNothing) {
  ToneParameters untouched{};
  apply_tone_settings(untouched, default_settings_with_ebs(0));
  for (int number : {0, 8, -1, 100}) set(number, 100);
  EXPECT_EQ(std::memcmp(&untouched, &parameters, sizeof untouched), 0);
}

TEST_F(ToneParameterMapping, StoredPercentagesOutsideTheRangeAreMappedWithoutLimit) {
  set(2, 150);
  EXPECT_EQ(parameters.bass, 10.5);
  set(5, -10);
  EXPECT_DOUBLE_EQ(parameters.preamp, -0.2);
}

}  // namespace
