// Synthesises the demo clip: a bass line with kick, snare and hi-hats at 120 beats
// per minute. The same music can be written in any PCM layout, which gives the tests
// their fixtures. Output depends only on the options, never on time or randomness.
//
//   demo_clip OUT.wav [--frames N] [--rate HZ] [--bits 8|16|24|32] [--channels N]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

struct ClipOptions {
  long frames = 441000;
  int rate = 44100;
  int bits = 16;
  int channels = 2;
};

// A tiny deterministic noise source for the drums.
struct Noise {
  uint32_t state = 0x9E3779B9u;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

double midi_frequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Renders the stereo music at the given rate, peak-normalised to about -3 dBFS.
void render_music(long frames, int rate, std::vector<double>& left, std::vector<double>& right) {
  left.assign(frames, 0.0);
  right.assign(frames, 0.0);
  const double beat = rate * 0.5;  // 120 bpm
  const double eighth = beat / 2;
  // Two bars of eighth notes around E, looped.
  static const int bass_notes[16] = {28, 28, 40, 28, 31, 31, 33, 35,
                                     28, 28, 40, 28, 26, 26, 31, 33};
  Noise noise;
  double bass_phase = 0.0, bass_filter = 0.0, kick_phase = 0.0;
  double hat_previous = 0.0;

  for (long i = 0; i < frames; ++i) {
    const double t_beat = std::fmod(static_cast<double>(i), beat) / rate;
    const long beat_index = static_cast<long>(i / beat);
    const long eighth_index = static_cast<long>(i / eighth);
    const double t_eighth = std::fmod(static_cast<double>(i), eighth) / rate;

    // Kick on every beat: a sine falling from 120 Hz to 45 Hz.
    const double kick_freq = 45.0 + 75.0 * std::exp(-t_beat * 30.0);
    kick_phase += 2 * pi * kick_freq / rate;
    if (t_beat == 0.0) kick_phase = 0.0;
    const double kick = std::sin(kick_phase) * std::exp(-t_beat * 7.0);

    // Snare on beats two and four: noise with a short body tone.
    double snare = 0.0;
    const double white = noise.next();
    if (beat_index % 2 == 1) {
      const double env = std::exp(-t_beat * 22.0);
      snare = (0.7 * white + 0.3 * std::sin(2 * pi * 185.0 * t_beat)) * env;
    }

    // Closed hi-hat on every eighth: differentiated noise, very short.
    const double bright = white - hat_previous;
    hat_previous = white;
    const double hat = bright * std::exp(-t_eighth * 90.0) * (eighth_index % 2 ? 0.5 : 0.8);

    // Bass: a low-passed sawtooth plus a sine an octave down.
    const double freq = midi_frequency(bass_notes[eighth_index % 16]);
    bass_phase += freq / rate;
    bass_phase -= std::floor(bass_phase);
    const double saw = 2.0 * bass_phase - 1.0;
    bass_filter += 0.08 * (saw - bass_filter);
    const double attack = std::fmin(1.0, t_eighth * 200.0);
    const double release = std::exp(-t_eighth * 4.0);
    const double bass = (0.7 * bass_filter + 0.5 * std::sin(pi * bass_phase)) * attack * release;

    const double centre = 0.55 * kick + 0.45 * bass + 0.35 * snare;
    left[i] = centre + 0.12 * hat;
    right[i] = centre + 0.06 * hat;
  }

  double peak = 0.0;
  for (long i = 0; i < frames; ++i) peak = std::fmax(peak, std::fmax(std::fabs(left[i]), std::fabs(right[i])));
  const double scale = peak > 0.0 ? 0.708 / peak : 0.0;
  for (long i = 0; i < frames; ++i) {
    left[i] *= scale;
    right[i] *= scale;
  }
}

void put_le(std::vector<unsigned char>& out, uint64_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out.push_back(static_cast<unsigned char>(value >> (8 * b)));
}

// One sample in the file's layout: 8-bit unsigned, wider widths signed little-endian.
void put_sample(std::vector<unsigned char>& out, double v, int bits) {
  if (bits == 8) {
    put_le(out, static_cast<uint64_t>(std::lround(v * 127.0) + 128), 1);
    return;
  }
  const double full = std::ldexp(1.0, bits - 1) - 1.0;
  put_le(out, static_cast<uint64_t>(static_cast<int64_t>(v * full)), bits / 8);
}

bool write_clip(const char* path, const ClipOptions& o) {
  std::vector<double> left, right;
  render_music(o.frames, o.rate, left, right);

  const int block_align = o.channels * o.bits / 8;
  // Wider or multi-channel layouts carry the extensible header, as such files do.
  const bool extensible = o.channels > 2 || o.bits > 16;
  std::vector<unsigned char> fmt;
  put_le(fmt, extensible ? 0xFFFE : 1, 2);
  put_le(fmt, o.channels, 2);
  put_le(fmt, o.rate, 4);
  put_le(fmt, static_cast<uint64_t>(o.rate) * block_align, 4);
  put_le(fmt, block_align, 2);
  put_le(fmt, o.bits, 2);
  if (extensible) {
    static const unsigned char pcm_subtype[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    put_le(fmt, 22, 2);
    put_le(fmt, o.bits, 2);
    put_le(fmt, o.channels <= 32 ? (1ull << o.channels) - 1 : 0, 4);
    fmt.insert(fmt.end(), pcm_subtype, pcm_subtype + 16);
  }

  std::vector<unsigned char> data;
  data.reserve(static_cast<size_t>(o.frames) * block_align + 1);
  for (long i = 0; i < o.frames; ++i) {
    for (int c = 0; c < o.channels; ++c) {
      const double v = o.channels == 1 ? 0.5 * (left[i] + right[i]) : (c % 2 ? right[i] : left[i]);
      put_sample(data, v, o.bits);
    }
  }
  const size_t data_size = data.size();
  if (data_size % 2) data.push_back(0);  // chunks are word aligned

  std::vector<unsigned char> file;
  file.insert(file.end(), {'R', 'I', 'F', 'F'});
  put_le(file, 4 + 8 + fmt.size() + 8 + data.size(), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le(file, fmt.size(), 4);
  file.insert(file.end(), fmt.begin(), fmt.end());
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  put_le(file, data_size, 4);
  file.insert(file.end(), data.begin(), data.end());

  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && written;
}

bool parse_long(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: demo_clip OUT.wav [--frames N] [--rate HZ] [--bits 8|16|24|32] [--channels N]\n";
  ClipOptions o;
  const char* out = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    long v = 0;
    const bool has_value = i + 1 < argc;
    if (arg == "--frames" && has_value && parse_long(argv[i + 1], 0, 100000000, v)) {
      o.frames = v;
    } else if (arg == "--rate" && has_value && parse_long(argv[i + 1], 1000, 384000, v)) {
      o.rate = static_cast<int>(v);
    } else if (arg == "--bits" && has_value && parse_long(argv[i + 1], 8, 32, v) && v % 8 == 0) {
      o.bits = static_cast<int>(v);
    } else if (arg == "--channels" && has_value && parse_long(argv[i + 1], 1, 32, v)) {
      o.channels = static_cast<int>(v);
    } else if (arg.rfind("--", 0) != 0 && !out) {
      out = argv[i];
      continue;
    } else {
      std::fputs(usage, stderr);
      return 2;
    }
    ++i;
  }
  if (!out) {
    std::fputs(usage, stderr);
    return 2;
  }
  if (!write_clip(out, o)) {
    std::fprintf(stderr, "demo_clip: %s: cannot write the file\n", out);
    return 1;
  }
  return 0;
}
