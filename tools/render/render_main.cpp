// tesmar-render: the plug-in's audio path run natively over a WAV file.
//   tesmar-render IN.wav OUT.wav [--settings plugin.ini] [--set KEY=PERCENT]...
//                 [--ebs on|off] [--block-frames N] [--float]
//   tesmar-render --response OUT.png [--settings plugin.ini] [--set KEY=PERCENT]...
//   tesmar-render --export FORMAT [--settings plugin.ini] [--set KEY=PERCENT]... [--ebs on|off]
// Parameters are set from the settings keys and their defaults exactly as the
// plug-in's window sets them when it is created. --float runs the float path
// that the Linux plug-ins use on stereo input (PCM, or float samples) and writes
// 32-bit float samples. --export prints the settings for a Linux host of the
// plug-ins (settings_export.h).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"
#include "tools/render/frequency_response.h"
#include "tools/render/profile_reader.h"
#include "tools/render/settings_export.h"
#include "tools/render/wav_stream.h"

namespace {

constexpr int exit_bad_input = 2;
constexpr int default_block_frames = player_block_frames;
constexpr int max_block_frames = 1 << 20;

int fail(const std::string& subject, const std::string& problem) {
  std::fprintf(stderr, "tesmar-render: %s: %s\n", subject.c_str(), problem.c_str());
  return exit_bad_input;
}

std::string format_list() {
  std::string list;
  for (const std::string& name : export_format_names()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "tesmar-render: %s\n"
               "usage: tesmar-render IN.wav OUT.wav [--settings plugin.ini] [--set KEY=PERCENT]...\n"
               "                     [--ebs on|off] [--block-frames N] [--float]\n"
               "       tesmar-render --response OUT.png [--settings plugin.ini] [--set KEY=PERCENT]...\n"
               "       tesmar-render --export FORMAT [--settings plugin.ini] [--set KEY=PERCENT]... [--ebs on|off]\n"
               "FORMAT: %s\n",
               problem.c_str(), format_list().c_str());
  return exit_bad_input;
}

// Whole-string decimal integer.
bool parse_int(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

struct Options {
  std::vector<std::string> files;
  std::string settings_path;
  std::string response_png;
  std::string export_format;
  std::vector<std::pair<std::string, int>> overrides;
  int ebs = -1;  // -1: from the settings
  int block_frames = default_block_frames;
  bool float_path = false;
};

bool known_key(const std::string& key) {
  if (key == vbass_enable_key) return true;
  for (const SliderSetting& s : slider_settings)
    if (key == s.key) return true;
  return false;
}

// Returns an empty string on success, else the problem.
std::string parse_options(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--settings" || arg == "--set" || arg == "--ebs" || arg == "--block-frames" ||
        arg == "--response" || arg == "--export") {
      if (!has_value) return arg + " needs a value";
      const std::string value = argv[++i];
      long n = 0;
      if (arg == "--settings") {
        o.settings_path = value;
      } else if (arg == "--response") {
        o.response_png = value;
      } else if (arg == "--export") {
        o.export_format = value;
        std::string unused;
        if (!export_settings(value, ToneSettings{}, "", unused))
          return "--export: unknown format '" + value + "' (one of " + format_list() + ")";
      } else if (arg == "--set") {
        const size_t eq = value.find('=');
        if (eq == std::string::npos) return "--set wants KEY=PERCENT, got '" + value + "'";
        const std::string key = value.substr(0, eq);
        if (!known_key(key)) return "--set: unknown key '" + key + "'";
        if (!parse_int(value.substr(eq + 1), n) || n < -2147483647L - 1 || n > 2147483647L)
          return "--set " + key + ": '" + value.substr(eq + 1) + "' is not an integer";
        o.overrides.emplace_back(key, static_cast<int>(n));
      } else if (arg == "--ebs") {
        if (value != "on" && value != "off") return "--ebs wants on or off";
        o.ebs = value == "on";
      } else {
        if (!parse_int(value, n) || n < 1 || n > max_block_frames)
          return "--block-frames wants a whole number from 1 to " + std::to_string(max_block_frames);
        o.block_frames = static_cast<int>(n);
      }
    } else if (arg == "--float") {
      o.float_path = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return "unknown option '" + arg + "'";
    } else {
      o.files.push_back(arg);
    }
  }
  if (!o.export_format.empty() && !o.response_png.empty()) return "--export and --response do not go together";
  if (!o.export_format.empty()) return o.files.empty() ? "" : "--export takes no WAV files";
  if (!o.response_png.empty()) return o.files.empty() ? "" : "--response takes no WAV files";
  return o.files.size() == 2 ? "" : "expected IN.wav and OUT.wav";
}

// The window's creation: each slider's stored percentage goes to the mapping,
// then the EBS flag is kept as stored. label: the sliders as the window shows them.
bool read_settings(const Options& o, ToneSettings& settings, std::string& label, std::string& error) {
  ProfileSection stored;
  if (!o.settings_path.empty() && !stored.load(o.settings_path, settings_section)) {
    error = "cannot read the settings file";
    return false;
  }
  auto value_of = [&](const std::string& key, int default_value) {
    int v = stored.read_int(key, default_value);
    for (const auto& kv : o.overrides)
      if (kv.first == key) v = kv.second;
    return v;
  };
  bool all_defaults = true;
  for (int number = 1; number <= tone_parameter_count; ++number) {
    const SliderSetting& s = slider_settings[number - 1];
    const int percent = value_of(s.key, s.default_percent);
    settings.percent[number - 1] = percent;
    label += std::string(number > 1 ? ", " : "") + s.label + " " + std::to_string(percent) + " %";
    all_defaults = all_defaults && percent == s.default_percent;
  }
  label = (all_defaults ? "Default settings: " : "Settings: ") + label;
  settings.vbass_enable = value_of(vbass_enable_key, default_vbass_enable);
  if (o.ebs >= 0) settings.vbass_enable = o.ebs;
  return true;
}

// One instance of the processor, from the zero state.
struct Instance {
  ToneParameters parameters{};
  ProcessorState state{};
};

// Reads and writes in chunks of whole blocks (file calls are far dearer than
// the arithmetic), and hands the processor one block at a time.
template <typename Sample>
bool render(Instance& instance, WavReader& in, WavWriter& out, int block_frames) {
  const WavFormat& f = in.format();
  const long chunk_frames = (65536 + block_frames - 1) / block_frames * static_cast<long>(block_frames);
  std::vector<Sample> chunk(static_cast<size_t>(chunk_frames) * static_cast<size_t>(f.channels));
  for (;;) {
    const long frames = in.read(chunk.data(), chunk_frames);
    if (frames <= 0) return true;
    for_each_block(frames, static_cast<long>(block_frames), [&](long start, long n) {
      // The plug-in sees the file's own format: anything but 16-bit stereo
      // comes back untouched.
      process_samples(instance.parameters, instance.state,
                      reinterpret_cast<short*>(chunk.data() + start * f.channels), static_cast<int>(n),
                      f.bits, f.channels);
    });
    if (!out.write(chunk.data(), frames)) return false;
  }
}

// The float path: channels apart, as plug-in hosts pass them.
bool render_float(Instance& instance, WavReader& in, WavWriter& out, int block_frames) {
  std::vector<float> frames(2 * static_cast<size_t>(block_frames));
  std::vector<float> left(static_cast<size_t>(block_frames)), right(left.size());
  for (;;) {
    const long n = in.read(frames.data(), block_frames);
    if (n <= 0) return true;
    for (long i = 0; i < n; ++i) {
      left[i] = frames[2 * i];
      right[i] = frames[2 * i + 1];
    }
    process_float(instance.parameters, instance.state, left.data(), right.data(), left.data(),
                  right.data(), static_cast<int>(n));
    for (long i = 0; i < n; ++i) {
      frames[2 * i] = left[i];
      frames[2 * i + 1] = right[i];
    }
    if (!out.write(frames.data(), n)) return false;
  }
}

// Prints the settings in the host's syntax. A stored percentage the plug-ins'
// controls cannot hold is exported at the nearest end, with a warning.
int print_export(const Options& o, const ToneSettings& stored) {
  const ToneSettings controls = exported_controls(stored);
  for (int number = 1; number <= tone_parameter_count; ++number) {
    const int was = stored.percent[number - 1], is = controls.percent[number - 1];
    if (was != is)
      std::fprintf(stderr,
                   "tesmar-render: warning: %s = %d is beyond the plug-ins' 0..100 and is exported as %d; "
                   "the player maps %d without limit, so the sound differs\n",
                   slider_settings[number - 1].key, was, is, was);
  }
  const size_t slash = o.settings_path.find_last_of('/');
  const std::string label = o.settings_path.empty() ? "From tesmar-render"
                                                    : "From " + o.settings_path.substr(slash + 1);
  std::string text;
  export_settings(o.export_format, controls, label, text);
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : fail("standard output", "cannot write");
}

int render_file(const Options& o, Instance& instance) {
  const std::string& in_path = o.files[0];
  const std::string& out_path = o.files[1];
  WavReader in;
  std::string error;
  if (!in.open(in_path, error)) return fail(in_path, error);
  if (o.float_path && in.format().channels != 2) return fail(in_path, "--float takes stereo input");
  if (!o.float_path && in.format().floating) return fail(in_path, "float samples need --float");
  WavFormat out_format = in.format();
  if (o.float_path) out_format.sf_format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  WavWriter out;
  if (!out.open(out_path, out_format, error)) return fail(out_path, error);
  const bool ok = o.float_path                ? render_float(instance, in, out, o.block_frames)
                  : in.format().bits == 16 ? render<short>(instance, in, out, o.block_frames)
                                           : render<int>(instance, in, out, o.block_frames);
  if (!ok) return fail(out_path, "cannot write");
  if (!out.commit(error)) return fail(out_path, error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const std::string problem = parse_options(argc, argv, o);
  if (!problem.empty()) return usage(problem);
  ToneSettings settings{};
  std::string label, error;
  if (!read_settings(o, settings, label, error)) return fail(o.settings_path, error);
  if (!o.export_format.empty()) return print_export(o, settings);
  if (!o.response_png.empty()) {
    if (!plot_frequency_response(o.response_png, settings, label, error)) return fail(o.response_png, error);
    return 0;
  }
  Instance instance;
  apply_tone_settings(instance.parameters, settings);
  return render_file(o, instance);
}
