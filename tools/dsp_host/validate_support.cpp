#include "tools/dsp_host/validate_support.h"

#include <algorithm>
#include <cstdio>

int failures = 0;
unsigned random_state = 1;

namespace {
// Set by start_check_clock and again by every report_check, so each reported time covers one
// check.
DWORD check_started = 0;  // ticks at the start of the current check
}  // namespace

// A 32-bit xorshift with shifts 13, 17 and 5. From state 1 the first value is 270369. A state of
// zero would stay zero, so the seed must not be zero.
unsigned next_random() {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 17;
  random_state ^= random_state << 5;
  return random_state;
}
// n must be positive; the result lies from 0 to n - 1.
int random_below(int n) { return static_cast<int>(next_random() % static_cast<unsigned>(n)); }

void report_check(bool pass, const std::string& name, const std::string& figure) {
  std::printf("%s %s: %s [%.1f s]\n", pass ? "PASS" : "FAIL", name.c_str(), figure.c_str(),
              (GetTickCount() - check_started) / 1000.0);
  std::fflush(stdout);
  check_started = GetTickCount();
  if (!pass) ++failures;
}

// --- scratch folder -------------------------------------------------------------

std::string scratch_root;

// An existing folder is not an error: the same name returns the same path, and the parent must
// already exist.
std::string make_folder(const std::string& name) {
  const std::string path = scratch_root + "\\" + name;
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

// Overwrites any file of that name. The path is returned whether or not the copy succeeded.
std::string copy_plugin(const std::string& source, const std::string& folder, const std::string& name) {
  const std::string path = folder + "\\" + name;
  CopyFileA(source.c_str(), path.c_str(), FALSE);
  return path;
}

// CREATE_ALWAYS replaces old content. Failing to open returns silently, for example when a
// directory holds the name.
void write_file(const std::string& path, const std::string& bytes) {
  HANDLE f =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

// A missing or unopenable file reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(f);
  return bytes;
}

// True for directories as well as files.
bool file_exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wide calls with the \\?\ form: the scratch folder holds paths beyond 260 characters.
void remove_tree_wide(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      // Clearing the attributes lets read-only files be deleted and read-only folders be removed.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree_wide(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

// Declared here because remove_tree uses it before its definition below.
std::wstring widen(const std::string& text);

void remove_tree(const std::string& path) { remove_tree_wide(L"\\\\?\\" + widen(path)); }

std::wstring widen(const std::string& text) {
  // With length -1 the first call counts the terminating null too, so an empty string gives a size
  // of 1.
  std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  // Drops that null, leaving only the converted characters.
  wide.pop_back();
  return wide;
}

// Any plugin.ini below the folder. Wide calls with the \\?\ form, so folders
// deeper than 260 characters are searched too.
void find_settings_files(const std::wstring& folder, std::vector<std::wstring>& found) {
  WIN32_FIND_DATAW entry;
  // The folder is kept without the prefix and the prefix is added at each search, so found holds
  // plain paths. Matching ignores case, and a directory named plugin.ini is searched rather than
  // reported.
  HANDLE search = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      find_settings_files(folder + L"\\" + name, found);
    } else if (lstrcmpiW(name.c_str(), L"plugin.ini") == 0) {
      found.push_back(folder + L"\\" + name);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

bool settings_file_below(const std::string& folder, std::string& where) {
  std::vector<std::wstring> found;
  find_settings_files(widen(folder), found);
  if (found.empty()) return false;
  where = std::string(found[0].begin(), found[0].end());
  return true;
}

// --- audio ---------------------------------------------------------------------

// Bass tones, noise, silence and full-scale bursts in turn, 16-bit stereo.
std::vector<short> test_signal(int frames, unsigned seed) {
  // Interleaved left and right samples, two per frame.
  std::vector<short> s(static_cast<size_t>(frames) * 2);
  unsigned noise = seed * 2654435761u + 1;
  for (int i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    const int white = static_cast<int>(noise >> 16) - 32768;
    // Each part lasts 11025 frames, a quarter second at 44100 Hz. The four parts cycle: tones,
    // noise, silence (part 2 leaves both channels at 0), then bursts.
    const int part = (i / 11025) % 4;
    int left = 0, right = 0;
    if (part == 0) {
      // Square waves: the left flips every 200 frames, giving about 110 Hz at 44100 Hz, plus noise
      // of at most 4096. The right flips every 330 frames, giving about 67 Hz.
      left = static_cast<int>(12000 * ((i / 200) % 2 ? 1 : -1)) + white / 8;
      right = static_cast<int>(9000 * ((i / 330) % 2 ? 1 : -1));
    } else if (part == 1) {
      left = white / 2;
      right = -white / 3;
    } else if (part == 3) {
      // Full-scale square wave flipping every 50 frames, at both ends of the 16-bit range.
      left = (i / 50) % 2 ? 32767 : -32768;
      right = white;
    }
    s[2 * i] = static_cast<short>(left);
    s[2 * i + 1] = static_cast<short>(right);
  }
  return s;
}

constexpr int guard_samples = 16;
// Any of the 16 samples after the block's last frame that no longer holds this value shows a write
// past the block.
constexpr short guard_value = 0x5A5A;

// Runs the signal through the module in blocks whose sizes next_size chooses. Every
// result must be the block's frame count, and nothing past the block may change.
bool run_blocks(LoadedPlugin& plugin, const std::vector<short>& in, std::vector<short>& out,
                const std::function<int()>& next_size, std::string& problem, int* calls) {
  const int total = static_cast<int>(in.size() / 2);
  out.assign(in.size(), 0);
  std::vector<short> block;
  int done = 0, count = 0;
  while (done < total) {
    // next_size must return at least 1, since done advances by frames. With 576 and 2205 frames
    // the blocks are 576, 576, 576 and 477.
    const int frames = std::min(next_size(), total - done);
    block.assign(static_cast<size_t>(frames) * 2 + guard_samples, guard_value);
    std::copy(in.begin() + 2 * done, in.begin() + 2 * (done + frames), block.begin());
    // Fixed format for every call: 16-bit, 2 channels, 44100 Hz.
    const int result = modify_samples(plugin, block.data(), frames, 16, 2, 44100);
    ++count;
    if (result != frames) {
      // On failure, out keeps the processed blocks before this one and zeros after it, and calls
      // is left untouched.
      problem = "a block of " + std::to_string(frames) + " frames returned " + std::to_string(result);
      return false;
    }
    for (int g = 0; g < guard_samples; ++g) {
      if (block[2 * frames + g] != guard_value) {
        problem = "a block of " + std::to_string(frames) + " frames wrote past its end";
        return false;
      }
    }
    std::copy(block.begin(), block.begin() + 2 * frames, out.begin() + 2 * done);
    done += frames;
  }
  if (calls) *calls = count;
  return true;
}

// Nothing needs closing when loading fails; after success the caller must end with close_plugin.
bool open_plugin(const std::string& dll, LoadedPlugin& plugin, std::string& problem) {
  if (!load_plugin(dll, plugin, problem)) return false;
  start_plugin(plugin);
  pump_messages(plugin);
  return true;
}

// Messages are pumped before unloading so that pending window work runs while the module is still
// loaded.
void close_plugin(LoadedPlugin& plugin) {
  pump_messages(plugin);
  unload_plugin(plugin);
}

// Loads the DLL, processes the signal in 576-frame blocks, quits and unloads.
bool process_once(const std::string& dll, const std::vector<short>& in, std::vector<short>& out,
                  std::string& problem) {
  LoadedPlugin plugin;
  if (!open_plugin(dll, plugin, problem)) return false;
  const bool ok = run_blocks(
      plugin, in, out, [] { return 576; }, problem);
  // Closes even when run_blocks failed, so every successful open is matched.
  close_plugin(plugin);
  return ok;
}

// from counts samples, not frames. Only the overlap of the two vectors is compared, and the
// difference is taken in int, up to 65535. Empty input gives 0.
int max_difference(const std::vector<short>& a, const std::vector<short>& b, size_t from) {
  int worst = 0;
  for (size_t i = from; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// An empty list gives just the section header.
std::string settings_text(const std::vector<std::pair<std::string, int>>& values) {
  std::string text = "[dsp_tesmar]\r\n";
  for (const auto& kv : values) text += kv.first + "=" + std::to_string(kv.second) + "\r\n";
  return text;
}

// Starts the timing for the first report_check.
void start_check_clock() { check_started = GetTickCount(); }
