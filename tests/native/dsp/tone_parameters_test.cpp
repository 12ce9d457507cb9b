#include <gtest/gtest.h>

#include "dsp/tone_parameters.h"
#include "processor_fixture.h"

namespace {

struct Snapshot {
  double bass_freq, bass, treb_freq, treb, preamp, vbass_freq, vbass_phase_step, vbass_gain;
  int vbass_enable;
};

Snapshot snapshot() {
  const ToneParameters& t = tone_parameters;
  return {t.bass_freq, t.bass, t.treb_freq, t.treb, t.preamp, t.vbass_freq,
          t.vbass_phase_step, t.vbass_gain, t.vbass_enable};
}

// Captured before any test runs, so it shows what the library holds at load.
Snapshot at_load;
struct CaptureLoadValues : ::testing::Environment {
  void SetUp() override { at_load = snapshot(); }
};
const auto* const capture = ::testing::AddGlobalTestEnvironment(new CaptureLoadValues);

TEST(ToneParametersAtLoad, HoldLoadValuesAndDerivedPhaseStep) {
  EXPECT_EQ(at_load.bass_freq, 0.002357);
  EXPECT_EQ(at_load.bass, 10.5);
  EXPECT_EQ(at_load.treb_freq, 0.183077);
  EXPECT_EQ(at_load.treb, 0.9);
  EXPECT_EQ(at_load.preamp, 1.0);
  EXPECT_EQ(at_load.vbass_freq, 65.0);
  EXPECT_DOUBLE_EQ(at_load.vbass_phase_step, 0.00926092290249433);
  EXPECT_EQ(at_load.vbass_gain, 0.5);
  EXPECT_EQ(at_load.vbass_enable, 0);
}

class ToneParameterMapping : public ProcessorTest {};

double field(int number) {
  const Snapshot s = snapshot();
  const double fields[] = {0, s.bass_freq, s.bass, s.treb_freq, s.treb, s.preamp, s.vbass_freq,
                           s.vbass_gain};
  return fields[number];
}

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
    set_tone_parameter(c.number, 0);
    EXPECT_DOUBLE_EQ(field(c.number), c.at_0);
    set_tone_parameter(c.number, 100);
    EXPECT_DOUBLE_EQ(field(c.number), c.at_100);
  }
  set_tone_parameter(6, 0);
  EXPECT_DOUBLE_EQ(tone_parameters.vbass_phase_step, 0.00569902947845805);
  set_tone_parameter(6, 100);
  EXPECT_DOUBLE_EQ(tone_parameters.vbass_phase_step, 0.0113980589569161);
}

TEST_F(ToneParameterMapping, DefaultSettingsGiveTheFirstValuesTheProcessorSees) {
  apply_default_settings(1);
  const Snapshot s = snapshot();
  EXPECT_DOUBLE_EQ(s.bass_freq, 0.008997);
  EXPECT_DOUBLE_EQ(s.bass, 1.75);
  EXPECT_DOUBLE_EQ(s.treb_freq, 0.183077);
  EXPECT_DOUBLE_EQ(s.treb, 1.41);
  EXPECT_DOUBLE_EQ(s.preamp, 1.4);
  EXPECT_DOUBLE_EQ(s.vbass_freq, 46.8);
  EXPECT_DOUBLE_EQ(s.vbass_phase_step, 0.006667864489795918);
  EXPECT_DOUBLE_EQ(s.vbass_gain, 0.94);
}

TEST_F(ToneParameterMapping, FrequencyAtHalfGivesSixtyHertzAndItsStep) {
  set_tone_parameter(6, 50);
  EXPECT_EQ(tone_parameters.vbass_freq, 60.0);
  EXPECT_DOUBLE_EQ(tone_parameters.vbass_phase_step, 0.00854854421768707);  // 376.9908 / 44100
}

TEST_F(ToneParameterMapping, NumbersOutsideOneToSevenChangeNothing) {
  const Snapshot before = snapshot();
  for (int number : {0, 8, -1, 100}) set_tone_parameter(number, 100);
  const Snapshot after = snapshot();
  EXPECT_EQ(before.bass_freq, after.bass_freq);
  EXPECT_EQ(before.bass, after.bass);
  EXPECT_EQ(before.treb_freq, after.treb_freq);
  EXPECT_EQ(before.treb, after.treb);
  EXPECT_EQ(before.preamp, after.preamp);
  EXPECT_EQ(before.vbass_freq, after.vbass_freq);
  EXPECT_EQ(before.vbass_phase_step, after.vbass_phase_step);
  EXPECT_EQ(before.vbass_gain, after.vbass_gain);
}

TEST_F(ToneParameterMapping, StoredPercentagesOutsideTheRangeAreMappedWithoutLimit) {
  set_tone_parameter(2, 150);
  EXPECT_EQ(tone_parameters.bass, 10.5);
  set_tone_parameter(5, -10);
  EXPECT_DOUBLE_EQ(tone_parameters.preamp, -0.2);
}

}  // namespace
