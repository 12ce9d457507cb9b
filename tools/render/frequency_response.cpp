/*
 * Draws one PNG with two plots: the gain each output channel gives a sine at 91 frequencies,
 * measured by running the real sample processor, and the averaged spectrum of a synthetic bass
 * clip with EBS off and on. Every measurement runs interleaved 16-bit stereo at 44100 Hz from a
 * zeroed processor state through run. The figures and a gnuplot script are written into a new
 * mkdtemp folder, gnuplot is started on the script, and the three files and the folder are removed
 * whether plotting worked or not.
 */
#include "tools/render/frequency_response.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"

// Handed to posix_spawnp so that gnuplot gets this process's environment.
extern char** environ;

namespace {

// The sine generator, the clip generator and the bin-to-frequency step (k * rate / 8192) all
// assume this rate.
constexpr double rate = 44100.0;
constexpr double pi = 3.14159265358979323846;

// Whether two settings give the same magnitude response (EBS off: its sliders do not count).
bool same_response(const ToneSettings& a, const ToneSettings& b) {
  // Only the first five percent entries are compared; one difference is enough for the default
  // curves to be drawn.
  for (int number = 1; number <= 5; ++number)
    if (a.percent[number - 1] != b.percent[number - 1]) return false;
  return true;
}

// The whole signal from the zero state, in blocks of 576 like the player's.
void run(const ToneSettings& settings, std::vector<short>& samples) {
  // Value-initialised parameters and state mean no history from an earlier run; samples are
  // interleaved stereo, so the frame count is half the vector, and processing happens in place.
  ToneParameters parameters{};
  apply_tone_settings(parameters, settings);
  ProcessorState state{};
  const int frames = static_cast<int>(samples.size() / 2);
  for_each_block(frames, player_block_frames, [&](int start, int n) {
    process_samples(parameters, state, samples.data() + 2 * start, n, 16, 2);
  });
}

// Gain in dB of each output channel for a sine of `frequency` on both inputs,
// from the zero state with EBS off. The level stays low enough that no clamp
// of the processor is reached, so the figure is the filters' alone; long
// sums over whole periods average the output's truncation away.
void sine_gain(ToneSettings settings, double frequency, double gain_db[2]) {
  // settings is a copy, so forcing EBS off here never changes the caller's settings.
  settings.vbass_enable = 0;
  constexpr double amplitude = 1000.0;
  // The first 32768 frames (about 0.74 s) let the filters settle and are not measured. The
  // measured stretch is a whole number of periods at least 16384 frames long: at 1000 Hz, periods
  // = ceil(371.5) = 372 and measure = lround(16405.2) = 16405.
  const int settle = 32768;
  const int periods = static_cast<int>(std::ceil(16384.0 * frequency / rate));
  const int measure = static_cast<int>(std::lround(periods * rate / frequency));
  std::vector<short> s(2 * static_cast<size_t>(settle + measure));
  for (int i = 0; i < settle + measure; ++i)
    s[2 * i] = s[2 * i + 1] = static_cast<short>(std::lround(amplitude * std::sin(2 * pi * frequency * i / rate)));
  run(settings, s);
  for (int channel = 0; channel < 2; ++channel) {
    double re = 0, im = 0;
    for (int i = settle; i < settle + measure; ++i) {
      const double phase = 2 * pi * frequency * i / rate;
      re += s[2 * i + channel] * std::cos(phase);
      im += s[2 * i + channel] * std::sin(phase);
    }
    // Over whole periods each correlation sum comes to half the output amplitude times measure, so
    // doubling the magnitude and dividing by measure gives the amplitude back. The 1e-3 floor
    // keeps log10 away from zero and bounds the result at -120 dB.
    const double out = 2.0 * std::sqrt(re * re + im * im) / measure;
    gain_db[channel] = 20.0 * std::log10(std::max(out, 1e-3) / amplitude);
  }
}

// In-place iterative radix-2 transform: the first loop puts the entries in bit-reversed order, the
// second combines halves with twiddle factors exp(-2πi k/len). n must be a power of two; 8192 is
// used here.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * pi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Averaged Hann-window spectrum of channel 0 (left), in dB relative to full scale.
std::vector<double> spectrum(const std::vector<short>& s, int size) {
  // Segments of size frames overlap by half. For the 176400-frame clip and size 8192, starts run
  // 0, 4096, ..., 167936, which makes 42 segments.
  std::vector<double> power(static_cast<size_t>(size / 2), 0.0);
  const int frames = static_cast<int>(s.size() / 2);
  int segments = 0;
  for (int start = 0; start + size <= frames; start += size / 2, ++segments) {
    std::vector<std::complex<double>> a(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
      const double window = 0.5 - 0.5 * std::cos(2 * pi * i / size);
      a[static_cast<size_t>(i)] = window * s[2 * (start + i)] / 32768.0;
    }
    fft(a);
    for (int k = 0; k < size / 2; ++k) power[static_cast<size_t>(k)] += std::norm(a[static_cast<size_t>(k)]);
  }
  // The Hann window halves a sine's peak, so a full-scale sine gives |X| of about size/4 in its
  // bin and power size²/16: dividing by that puts full scale at 0 dB. The 1e-14 floor caps the
  // bottom at -140 dB.
  for (double& p : power) p = 10.0 * std::log10(std::max(p / segments / (size * size / 16.0), 1e-14));
  return power;
}

// A bass-heavy clip: a 55/110 Hz bass line and a kick drum every half second.
std::vector<short> bass_clip(int frames) {
  std::vector<short> s(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = i / rate;
    // i / 22050 changes every half second, so the note alternates 55 and 110 Hz. The kick's phase
    // derivative is 50 + 60·e^(-30t), a sweep from 110 Hz down to 50 Hz that decays at e^(-18t).
    // The three peaks sum to 0.62, below full scale, so the conversion to short does not clip.
    const double note = (i / 22050) % 2 ? 110.0 : 55.0;
    const double kick_t = std::fmod(t, 0.5);
    const double kick = std::exp(-kick_t * 18.0) * std::sin(2 * pi * (50.0 * kick_t + 60.0 * (1 - std::exp(-kick_t * 30.0)) / 30.0));
    const double v = 0.25 * std::sin(2 * pi * note * t) + 0.35 * kick + 0.02 * std::sin(2 * pi * 3000.0 * t);
    s[2 * i] = s[2 * i + 1] = static_cast<short>(std::lround(v * 32767.0));
  }
  return s;
}

// Returns the stream's state after the write, false when the file could not be opened or the write
// failed.
bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// gnuplot strings in single quotes take a quote as two.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// The script's path is gnuplot's only argument, and posix_spawnp finds gnuplot through PATH.
// Failure to start, a failed wait, death by a signal or a nonzero exit status all return false.
bool run_gnuplot(const std::string& script, std::string& error) {
  char program[] = "gnuplot";
  std::vector<char> arg(script.begin(), script.end());
  arg.push_back('\0');
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "gnuplot", nullptr, nullptr, argv, environ) != 0) {
    error = "cannot start gnuplot (tools/setup.sh installs it)";
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "gnuplot failed";
    return false;
  }
  return true;
}

}  // namespace

bool plot_frequency_response(const std::string& png_path, const ToneSettings& given,
                             const std::string& settings_label, std::string& error) {
  const ToneSettings standard = default_tone_settings();

  // mkdtemp replaces the XXXXXX in place, so the array holds the new folder's name afterwards.
  char folder_template[] = "/tmp/tesmar-response-XXXXXX";
  if (!mkdtemp(folder_template)) {
    error = "cannot make a temporary folder";
    return false;
  }
  const std::string folder = folder_template;

  // Magnitude response, EBS off: the given settings and the defaults.
  std::string response = "# frequency given_left given_right default_left default_right\n";
  // 91 frequencies, evenly spaced on a log scale from 20 Hz to 20 kHz: step 45 gives 20 × √1000 ≈
  // 632 Hz. Each frequency costs two full runs of the processor.
  for (int step = 0; step <= 90; ++step) {
    const double frequency = 20.0 * std::pow(1000.0, step / 90.0);
    double g[2], d[2];
    sine_gain(given, frequency, g);
    sine_gain(standard, frequency, d);
    char line[160];
    std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f %.3f\n", frequency, g[0], g[1], d[0], d[1]);
    response += line;
  }

  // EBS view: the bass-heavy clip through the given settings with EBS off and on.
  const std::vector<short> clip = bass_clip(4 * 44100);
  std::vector<double> spectra[3];
  spectra[0] = spectrum(clip, 8192);
  for (int ebs = 0; ebs < 2; ++ebs) {
    ToneSettings settings = given;
    settings.vbass_enable = ebs;
    std::vector<short> s = clip;
    run(settings, s);
    spectra[1 + ebs] = spectrum(s, 8192);
  }
  std::string ebs_view = "# frequency input ebs_off ebs_on\n";
  // Bins are 44100/8192 ≈ 5.38 Hz apart; k starts at 1 to skip DC. The first bin kept is 4 (21.5
  // Hz); the top bins, up to 22044 Hz, fall outside and are skipped.
  for (size_t k = 1; k < spectra[0].size(); ++k) {
    const double frequency = k * rate / 8192.0;
    if (frequency < 20.0 || frequency > 20000.0) continue;
    char line[128];
    std::snprintf(line, sizeof line, "%.3f %.2f %.2f %.2f\n", frequency, spectra[0][k], spectra[1][k], spectra[2][k]);
    ebs_view += line;
  }

  // Channel 0 of a WAV file is the left one, channel 1 the right. With the
  // default tone settings in force there is nothing to compare: one pair.
  const bool defaults_in_force = same_response(given, standard);
  const std::string data = folder + "/response.dat", spectra_data = folder + "/ebs.dat";
  const std::string these = defaults_in_force ? "" : "these settings, ";
  std::string response_curves =
      quoted(data) + " using 1:2 with lines lw 2 lc rgb '#1f60c0' title " + quoted(these + "left channel") +
      ", '' using 1:3 with lines lw 2 dt 2 lc rgb '#d04010' title " + quoted(these + "right channel");
  if (!defaults_in_force) {
    response_curves +=
        ", '' using 1:4 with lines lw 1 lc rgb '#808080' title 'default settings, left channel'"
        ", '' using 1:5 with lines lw 1 dt 2 lc rgb '#808080' title 'default settings, right channel'";
  }
  // In the script, '' reuses the previous data file, and the first title joins the fixed text, a
  // line break and the quoted label with gnuplot's string operator.
  const std::string script =
      "set terminal pngcairo size 1000,1000 font 'DejaVu Sans,10'\n"
      "set output " + quoted(png_path) + "\n"
      "set multiplot layout 2,1\n"
      "set logscale x\nset xrange [20:20000]\nset grid xtics mxtics ytics\n"
      "set xlabel 'Frequency (Hz)'\nset ylabel 'Gain (dB; 0 = unchanged)'\nset key bottom right\n"
      "set title 'How the tone control changes each frequency (EBS off)' . \"\\n\" . " +
      quoted(settings_label) + "\n"
      "plot " + response_curves + "\n"
      "set title 'Spectrum of a bass-heavy test clip (left channel) with EBS off and on'\n"
      "set ylabel 'Level (dB; 0 = full scale)'\nset yrange [-120:0]\nset key top right\n"
      "plot " + quoted(spectra_data) + " using 1:2 with lines lc rgb 'gray' title 'clip as recorded', "
      "'' using 1:3 with lines lw 1.5 title 'EBS off', '' using 1:4 with lines lw 1.5 title 'EBS on'\n"
      "unset multiplot\n";
  const std::string script_path = folder + "/plot.gp";
  bool ok = write_text(data, response) && write_text(spectra_data, ebs_view) &&
            write_text(script_path, script);
  // A failed write skips gnuplot and sets the error. Cleanup runs in either case; rmdir removes
  // the folder only when it is empty.
  if (!ok) error = "cannot write the plot's data";
  if (ok) ok = run_gnuplot(script_path, error);
  std::remove(data.c_str());
  std::remove(spectra_data.c_str());
  std::remove(script_path.c_str());
  rmdir(folder.c_str());
  return ok;
}
