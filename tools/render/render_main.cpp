// tesmar-render: the plug-in's audio path run natively over a WAV file.
//   tesmar-render IN.wav OUT.wav [--settings plugin.ini] [--set KEY=PERCENT]...
//                 [--ebs on|off] [--block-frames N] [--float [--clip]]
//   tesmar-render --response OUT.png [--settings plugin.ini] [--set KEY=PERCENT]...
//   tesmar-render --export FORMAT [--settings plugin.ini] [--set KEY=PERCENT]... [--ebs on|off]
// Parameters are set from the settings keys and their defaults exactly as the
// plug-in's window sets them when it is created. --float runs the float path
// that the Linux plug-ins use on stereo input (PCM, or float samples) and writes
// 32-bit float samples: the plug-ins' own instance at 44100 frames per second,
// unclamped as the plug-ins' default is, or with --clip clamped at full scale
// and computed as the DLL computes. --export prints the settings for a Linux host of the
// plug-ins (settings_export.h). A settings file the player would read without
// a word (not text, no section of ours, a value that is not a number) is an
// error unless --lenient is given. The manual page is tesmar-render.1.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/block_walk.h"
#include "dsp/sample_processor.h"
#include "dsp/tone_parameters.h"
#include "plugins/stereo_plugin.h"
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

std::string key_list() {
  std::string list;
  for (const SliderSetting& s : slider_settings) list += std::string(list.empty() ? "" : ", ") + s.key;
  return list + ", " + vbass_enable_key;
}

std::string format_list() {
  std::string list;
  for (const std::string& name : export_format_names()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

void print_usage(std::FILE* to) {
  std::fprintf(to,
               "usage: tesmar-render IN.wav OUT.wav [--settings plugin.ini] [--set KEY=PERCENT]...\n"
               "                     [--ebs on|off] [--block-frames N] [--float [--clip]] [--lenient]\n"
               "       tesmar-render --response OUT.png [--settings plugin.ini] [--set KEY=PERCENT]... [--lenient]\n"
               "       tesmar-render --export FORMAT [--settings plugin.ini] [--set KEY=PERCENT]... [--ebs on|off]\n"
               "                     [--lenient]\n"
               "       tesmar-render --help\n"
               "FORMAT: %s\n"
               "KEY: %s\n"
               "--float: the Linux plug-ins' float path (32-bit float output, not clamped; --clip: clamped\n"
               "at full scale as the player's plug-in). --lenient: a settings file that is not text, has no\n"
               "[%s] section or holds a value that is not a number gives the defaults with a warning\n"
               "instead of an error. See tesmar-render(1).\n",
               format_list().c_str(), key_list().c_str(), settings_section);
}

int usage(const std::string& problem) {
  std::fprintf(stderr, "tesmar-render: %s\n", problem.c_str());
  print_usage(stderr);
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
  bool clip = false;
  bool lenient = false;
  bool help = false;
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
        if (!export_settings(value, ToneSettings{}, ExportPlace{}, unused))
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
    } else if (arg == "--clip") {
      o.clip = true;
    } else if (arg == "--lenient") {
      o.lenient = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
      return "";
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return "unknown option '" + arg + "'";
    } else {
      o.files.push_back(arg);
    }
  }
  if (o.clip && !o.float_path) return "--clip goes with --float (the 16-bit path always clamps)";
  if (!o.export_format.empty() && !o.response_png.empty()) return "--export and --response do not go together";
  if (!o.export_format.empty()) return o.files.empty() ? "" : "--export takes no WAV files";
  if (!o.response_png.empty()) return o.files.empty() ? "" : "--response takes no WAV files";
  return o.files.size() == 2 ? "" : "expected IN.wav and OUT.wav";
}

// The window's creation: each slider's stored percentage goes to the mapping,
// then the EBS flag is kept as stored. label: the sliders as the window shows them.
void warn(const std::string& subject, const std::string& problem) {
  std::fprintf(stderr, "tesmar-render: warning: %s: %s\n", subject.c_str(), problem.c_str());
}

// What the player would pass over in silence is an error, or with --lenient a
// warning (the defaults are taken instead). Returns false on an error.
bool check_settings_file(const Options& o, ProfileSection::Load loaded, const ProfileSection& stored,
                         std::string& error) {
  struct Problem {
    std::string what, then;
  };
  std::vector<Problem> problems;
  const std::string defaults = "the defaults are used";
  if (loaded == ProfileSection::Load::not_text) problems.push_back({"not a text file", defaults});
  if (loaded == ProfileSection::Load::no_section)
    problems.push_back({std::string("no [") + settings_section + "] section", defaults});
  std::vector<std::string> keys;
  for (const SliderSetting& s : slider_settings) keys.push_back(s.key);
  keys.push_back(vbass_enable_key);
  for (const std::string& key : keys)
    if (!stored.readable(key))
      problems.push_back({key + " = '" + stored.text(key) + "' is not a whole number", "its default is used"});
  if (problems.empty()) return true;
  if (o.lenient) {
    for (const Problem& p : problems) warn(o.settings_path, p.what + ": " + p.then);
    return true;
  }
  for (size_t k = 0; k + 1 < problems.size(); ++k) fail(o.settings_path, problems[k].what);
  error = problems.back().what + " (--lenient takes the defaults instead)";
  return false;
}

bool read_settings(const Options& o, ToneSettings& settings, std::string& label, std::string& error) {
  ProfileSection stored;
  if (!o.settings_path.empty()) {
    const ProfileSection::Load loaded = stored.load(o.settings_path, settings_section);
    if (loaded == ProfileSection::Load::cannot_read) {
      error = "cannot read the settings file";
      return false;
    }
    if (!check_settings_file(o, loaded, stored, error)) return false;
  }
  auto value_of = [&](const std::string& key, int default_value) {
    int v = stored.readable(key) ? stored.read_int(key, default_value) : default_value;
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

// The float path: the Linux plug-ins' own instance at 44100 frames per
// second, its controls set from the start as a host sets them, the channels
// apart as hosts pass them. Its sliders take whole percents 0..100.
bool render_float(const ToneSettings& settings, WavReader& in, WavWriter& out, int block_frames, bool clip) {
  using namespace stereo_plugin;
  stereo_plugin::Instance plugin(tuned_frames_per_second);
  float controls[port_count - first_slider] = {};
  for (unsigned k = 0; k < slider_count; ++k) controls[k] = static_cast<float>(settings.percent[k]);
  controls[ebs_switch - first_slider] = settings.vbass_enable != 0 ? 1.0f : 0.0f;
  controls[enabled_switch - first_slider] = 1.0f;
  controls[clip_switch - first_slider] = clip ? 1.0f : 0.0f;
  for (unsigned port = first_slider; port < port_count; ++port) plugin.connect(port, &controls[port - first_slider]);
  plugin.activate();
  std::vector<float> frames(2 * static_cast<size_t>(block_frames));
  std::vector<float> left(static_cast<size_t>(block_frames)), right(left.size());
  plugin.connect(in_left, left.data());
  plugin.connect(in_right, right.data());
  plugin.connect(out_left, left.data());
  plugin.connect(out_right, right.data());
  for (;;) {
    const long n = in.read(frames.data(), block_frames);
    if (n <= 0) return true;
    for (long i = 0; i < n; ++i) {
      left[i] = frames[2 * i];
      right[i] = frames[2 * i + 1];
    }
    plugin.run(static_cast<unsigned>(n));
    for (long i = 0; i < n; ++i) {
      frames[2 * i] = left[i];
      frames[2 * i + 1] = right[i];
    }
    if (!out.write(frames.data(), n)) return false;
  }
}

// The LADSPA library where it was installed with this program (the package's
// /usr/lib/ladspa beside /usr/bin, or a prefix's), or the build tree's; else
// its plain name, which hosts look up in LADSPA_PATH.
std::string ladspa_library_beside_us() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    const std::string path(exe, static_cast<size_t>(n));
    const std::string bin = path.substr(0, path.find_last_of('/'));
    const std::string prefix = bin.substr(0, bin.find_last_of('/'));
    for (const std::string& candidate : {prefix + "/lib/ladspa/tesmar_ladspa.so", prefix + "/ladspa/tesmar_ladspa.so"})
      if (access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  return "tesmar_ladspa";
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
  ExportPlace place;
  place.label = o.settings_path.empty() ? "From tesmar-render" : "From " + o.settings_path.substr(slash + 1);
  place.ladspa_library = ladspa_library_beside_us();
  std::string text;
  export_settings(o.export_format, controls, place, text);
  std::fputs(text.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : fail("standard output", "cannot write");
}

int render_file(const Options& o, const ToneSettings& settings, Instance& instance) {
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
  const bool ok = o.float_path ? render_float(settings, in, out, o.block_frames, o.clip)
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
  if (o.help) {
    print_usage(stdout);
    return std::fflush(stdout) == 0 ? 0 : fail("standard output", "cannot write");
  }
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
  return render_file(o, settings, instance);
}
