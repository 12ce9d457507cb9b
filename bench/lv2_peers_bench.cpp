// lv2_peers_bench [BLOCK_FRAMES [ROUNDS [RATE...]]]: our LV2 plug-in and tone
// controls and bass plug-ins that Debian ships, in one process through lilv,
// at each RATE (default 48000) on the same input (a bass line, a high tone and
// noise at about -6 dBFS), each at its defaults; ours also with "Clip at full
// scale" on, which at 44100 runs the DLL's exact arithmetic. Every instance at
// every rate takes its turn, round after round, so a busy machine slows them
// alike; prints per rate the median ns per stereo frame and each one's ratio
// to swh's DJ EQ at that rate, then ours with EBS on at each rate against ours
// at 48 kHz. A mono plug-in runs twice per stereo frame. LV2_PATH must reach
// our bundle (build/native/lv2) as well as the system's.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int signal_frames = 48000;  // one second of the input per round

struct Peer {
  const char* label;
  const char* uri;
  // Our plug-in's EBS switch (symbol vbass_enable) and clip switch (symbol
  // clip): -1 leaves the default.
  int ebs = -1;
  int clip = -1;
};

const Peer peers[] = {
    {"ours, EBS on", "urn:tesmar:dsp", 1},
    {"ours, EBS on, clip at full scale", "urn:tesmar:dsp", 1, 1},
    {"ours, EBS off", "urn:tesmar:dsp", 0},
    {"DJ EQ, 3 bands (swh dj_eq)", "http://plugin.org.uk/swh-plugins/dj_eq"},
    {"parametric EQ, 16 bands (LSP para_equalizer_x16_stereo)",
     "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo"},
    {"5-band EQ (calf)", "http://calf.sourceforge.net/plugins/Equalizer5Band"},
    {"parametric EQ, 3 bands with shelves, mono (swh triplePara)", "http://plugin.org.uk/swh-plugins/triplePara"},
    {"shelving EQ, 6 bands and 2 shelves (x42 fil4)", "http://gareus.org/oss/lv2/fil4#stereo"},
    {"bass enhancer with harmonics (calf)", "http://calf.sourceforge.net/plugins/BassEnhancer"},
    {"sub-bass synthesiser (mda SubSynth)", "http://drobilla.net/plugins/mda/SubSynth"},
};

// A URID map for plug-ins that ask for one (filled at instantiation only).
std::vector<std::string> urids;
LV2_URID map_uri(LV2_URID_Map_Handle, const char* uri) {
  for (size_t i = 0; i < urids.size(); ++i)
    if (urids[i] == uri) return static_cast<LV2_URID>(i + 1);
  urids.emplace_back(uri);
  return static_cast<LV2_URID>(urids.size());
}

std::vector<float> channel(int which) {
  constexpr double rate = 48000.0;
  std::vector<float> s(signal_frames);
  unsigned seed = 17u + which;
  for (int i = 0; i < signal_frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double t = i / rate;
    const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.1;
    s[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * (55.0 + 5 * which) * t) + 0.1 * std::sin(2 * M_PI * 3000.0 * t) + noise);
  }
  return s;
}

struct Running {
  const Peer* peer;
  double rate = 0.0;
  LilvInstance* instance = nullptr;
  int channels = 0;  // audio inputs
  std::vector<float> controls;
  std::vector<std::vector<float>> in, out;
  std::vector<unsigned char> atom_buffer = std::vector<unsigned char>(8192);
  LV2_Atom_Sequence* atom_out = nullptr;  // its capacity is set again before every run
  std::vector<double> ns_per_frame;
};

bool start(LilvWorld* world, const LilvPlugins* all, Running& r, const LV2_Feature* const* features, int block) {
  LilvNode* uri = lilv_new_uri(world, r.peer->uri);
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(all, uri);
  lilv_node_free(uri);
  if (!plugin) return false;
  r.instance = lilv_plugin_instantiate(plugin, r.rate, features);
  if (!r.instance) return false;
  LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
  LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
  LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
  LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
  const uint32_t ports = lilv_plugin_get_num_ports(plugin);
  r.controls.assign(ports, 0.0f);
  std::vector<float> defaults(ports, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
  for (uint32_t p = 0; p < ports; ++p) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    const bool is_input = lilv_port_is_a(plugin, port, input);
    if (lilv_port_is_a(plugin, port, audio)) {
      auto& buffers = is_input ? r.in : r.out;
      buffers.emplace_back(block);
      lilv_instance_connect_port(r.instance, p, buffers.back().data());
    } else if (lilv_port_is_a(plugin, port, control)) {
      r.controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
      const LilvNode* symbol = lilv_port_get_symbol(plugin, port);
      if (r.peer->ebs >= 0 && std::strcmp(lilv_node_as_string(symbol), "vbass_enable") == 0)
        r.controls[p] = static_cast<float>(r.peer->ebs);
      if (r.peer->clip >= 0 && std::strcmp(lilv_node_as_string(symbol), "clip") == 0)
        r.controls[p] = static_cast<float>(r.peer->clip);
      lilv_instance_connect_port(r.instance, p, &r.controls[p]);
    } else if (lilv_port_is_a(plugin, port, atom)) {
      // An empty event sequence in, room for one out.
      auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(r.atom_buffer.data() + (is_input ? 0 : 4096));
      seq->atom.size = is_input ? sizeof(LV2_Atom_Sequence_Body) : 4096 - sizeof(LV2_Atom);
      seq->atom.type = map_uri(nullptr, is_input ? LV2_ATOM__Sequence : LV2_ATOM__Chunk);
      if (!is_input) r.atom_out = seq;
      lilv_instance_connect_port(r.instance, p, seq);
    } else {
      lilv_instance_connect_port(r.instance, p, nullptr);
    }
  }
  for (LilvNode* n : {audio, control, input, atom}) lilv_node_free(n);
  r.channels = static_cast<int>(r.in.size());
  if (r.channels < 1 || r.channels > 2 || r.out.size() != r.in.size()) return false;
  lilv_instance_activate(r.instance);
  return true;
}

// One second of the signal in blocks; returns ns per stereo frame.
double one_round(Running& r, const std::vector<float> (&signal)[2], int block) {
  const auto begin = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 3 - r.channels; ++pass) {  // a mono plug-in runs once per channel
    for (int start = 0; start + block <= signal_frames; start += block) {
      for (int c = 0; c < r.channels; ++c)
        std::memcpy(r.in[c].data(), signal[(c + pass) % 2].data() + start, block * sizeof(float));
      if (r.atom_out) r.atom_out->atom.size = 4096 - sizeof(LV2_Atom);
      lilv_instance_run(r.instance, block);
    }
  }
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - begin).count() / (signal_frames / block * block);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double median_of(const std::vector<Running>& running, const Peer& peer, double rate) {
  for (const Running& r : running)
    if (r.peer == &peer && r.rate == rate) return median(r.ns_per_frame);
  return 0.0;
}
}  // namespace

int main(int argc, char** argv) {
  const int block = argc > 1 ? std::atoi(argv[1]) : 64;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
  std::vector<double> rates;
  for (int k = 3; k < argc; ++k) rates.push_back(std::atof(argv[k]));
  if (rates.empty()) rates.push_back(48000.0);
  const bool rates_ok = std::all_of(rates.begin(), rates.end(), [](double r) { return r >= 8000.0 && r <= 768000.0; });
  if (block < 1 || block > signal_frames || rounds < 1 || !rates_ok) {
    std::fprintf(stderr, "usage: lv2_peers_bench [BLOCK_FRAMES [ROUNDS [RATE...]]]   (RATE 8000..768000)\n");
    return 2;
  }
  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  const LilvPlugins* all = lilv_world_get_all_plugins(world);
  LV2_URID_Map map{nullptr, map_uri};
  const LV2_Feature map_feature{LV2_URID__map, &map};
  const LV2_Feature* const features[] = {&map_feature, nullptr};

  std::vector<Running> running;
  for (double rate : rates) {
    for (const Peer& peer : peers) {
      Running r;
      r.peer = &peer;
      r.rate = rate;
      if (!start(world, all, r, features, block)) {
        std::printf("%-58s not available at %.0f Hz\n", peer.label, rate);
        if (r.instance) lilv_instance_free(r.instance);
        continue;
      }
      running.push_back(std::move(r));
    }
  }
  const std::vector<float> signal[2] = {channel(0), channel(1)};
  for (Running& r : running) one_round(r, signal, block);  // warm up
  for (int round = 0; round < rounds; ++round)
    for (Running& r : running) r.ns_per_frame.push_back(one_round(r, signal, block));

  const Peer& ours = peers[0];
  const Peer& dj_eq = peers[3];
  std::printf("blocks of %d frames, medians of %d rounds, every instance at every rate taken in turn\n", block, rounds);
  for (double rate : rates) {
    const double reference = median_of(running, dj_eq, rate);
    std::printf("\n%.0f Hz\n%-58s %12s %12s\n", rate, "plug-in", "ns/frame", "/ DJ EQ");
    for (const Running& r : running) {
      if (r.rate != rate) continue;
      const double ns = median(r.ns_per_frame);
      std::printf("%-58s %12.2f %12.2f\n", r.peer->label, ns, reference > 0.0 ? ns / reference : 0.0);
    }
  }
  const double ours_48k = median_of(running, ours, 48000.0);
  if (ours_48k > 0.0) {
    std::printf("\nours, EBS on, against ours at 48000 Hz\n");
    for (double rate : rates)
      for (const Peer* peer : {&peers[0], &peers[1]})
        std::printf("%8.0f Hz  %-36s %6.2f\n", rate, peer->label, median_of(running, *peer, rate) / ours_48k);
  }
  for (Running& r : running) {
    lilv_instance_deactivate(r.instance);
    lilv_instance_free(r.instance);
  }
  lilv_world_free(world);
  return 0;
}
