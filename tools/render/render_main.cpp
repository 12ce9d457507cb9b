// tesmar-render: the plug-in's audio path run natively over a WAV file.
//   tesmar-render IN.wav OUT.wav [--settings plugin.ini] [--set KEY=PERCENT]...
//                 [--ebs on|off] [--block-frames N]
//   tesmar-render --response OUT.png [--settings plugin.ini] [--set KEY=PERCENT]...
// Parameters are set from the settings keys and their defaults exactly as the
// plug-in's window sets them when it is created.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"
#include "settings/slider_settings.h"
#include "tools/render/frequency_response.h"
#include "tools/render/profile_reader.h"
#include "tools/render/wav_stream.h"

namespace {

constexpr int exit_bad_input = 2;
constexpr int default_block_frames = 576;
constexpr int max_block_frames = 1 << 20;

int fail(const std::string& subject, const std::string& problem) {
  std::fprintf(stderr, "tesmar-render: %s: %s\n", subject.c_str(), problem.c_str());
  return exit_bad_input;
}

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "tesmar-render: %s\n"
               "usage: tesmar-render IN.wav OUT.wav [--settings plugin.ini] [--set KEY=PERCENT]...\n"
               "                     [--ebs on|off] [--block-frames N]\n"
               "       tesmar-render --response OUT.png [--settings plugin.ini] [--set KEY=PERCENT]...\n",
               problem.c_str());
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
  std::vector<std::pair<std::string, int>> overrides;
  int ebs = -1;  // -1: from the settings
  int block_frames = default_block_frames;
};

bool known_key(const std::string& key) {
  if (key == "vbass_enable") return true;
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
        arg == "--response") {
      if (!has_value) return arg + " needs a value";
      const std::string value = argv[++i];
      long n = 0;
      if (arg == "--settings") {
        o.settings_path = value;
      } else if (arg == "--response") {
        o.response_png = value;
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
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return "unknown option '" + arg + "'";
    } else {
      o.files.push_back(arg);
    }
  }
  if (!o.response_png.empty()) return o.files.empty() ? "" : "--response takes no WAV files";
  return o.files.size() == 2 ? "" : "expected IN.wav and OUT.wav";
}

// The slider names the plug-in's window shows, by parameter number - 1.
const char* const slider_names[7] = {"Bass Freq", "Bass Gain", "Treb Freq", "Treb Gain",
                                     "Pre Amp",   "EBS Freq",  "EBS Gain"};

// The window's creation: each slider's stored percentage goes to the mapping,
// then the EBS flag is kept as stored. label: the sliders as the window shows them.
bool apply_settings(const Options& o, std::string& label, std::string& error) {
  ProfileSection stored;
  if (!o.settings_path.empty() && !stored.load(o.settings_path, "dsp_tesmar")) {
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
  for (int number = 1; number <= 7; ++number) {
    const SliderSetting& s = slider_settings[number - 1];
    const int percent = value_of(s.key, s.default_percent);
    set_tone_parameter(number, percent);
    label += std::string(number > 1 ? ", " : "") + slider_names[number - 1] + " " + std::to_string(percent) + " %";
    all_defaults = all_defaults && percent == s.default_percent;
  }
  label = (all_defaults ? "Default settings: " : "Settings: ") + label;
  int enable = value_of("vbass_enable", 1);
  if (o.ebs >= 0) enable = o.ebs;
  tone_parameters.vbass_enable.store(enable);
  return true;
}

// Reads and writes in chunks of whole blocks (file calls are far dearer than
// the arithmetic), and hands the processor one block at a time.
template <typename Sample>
bool render(WavReader& in, WavWriter& out, int block_frames) {
  const WavFormat& f = in.format();
  const long chunk_frames = (65536 + block_frames - 1) / block_frames * static_cast<long>(block_frames);
  std::vector<Sample> chunk(static_cast<size_t>(chunk_frames) * static_cast<size_t>(f.channels));
  for (;;) {
    const long frames = in.read(chunk.data(), chunk_frames);
    if (frames <= 0) return true;
    for (long start = 0; start < frames; start += block_frames) {
      const long n = frames - start < block_frames ? frames - start : block_frames;
      // The plug-in sees the file's own format: anything but 16-bit stereo
      // comes back untouched.
      modify_samples(nullptr, reinterpret_cast<short*>(chunk.data() + start * f.channels),
                     static_cast<int>(n), f.bits, f.channels, f.rate);
    }
    if (!out.write(chunk.data(), frames)) return false;
  }
}

int render_file(const Options& o) {
  const std::string& in_path = o.files[0];
  const std::string& out_path = o.files[1];
  WavReader in;
  std::string error;
  if (!in.open(in_path, error)) return fail(in_path, error);
  WavWriter out;
  if (!out.open(out_path, in.format(), error)) return fail(out_path, error);
  const bool ok = in.format().bits == 16 ? render<short>(in, out, o.block_frames)
                                         : render<int>(in, out, o.block_frames);
  if (!ok) return fail(out_path, "cannot write");
  if (!out.commit(error)) return fail(out_path, error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  const std::string problem = parse_options(argc, argv, o);
  if (!problem.empty()) return usage(problem);
  std::string label, error;
  if (!apply_settings(o, label, error)) return fail(o.settings_path, error);
  if (!o.response_png.empty()) {
    if (!plot_frequency_response(o.response_png, label, error)) return fail(o.response_png, error);
    return 0;
  }
  return render_file(o);
}
