// Feeds arbitrary bytes to tesmar-render's WAV reader as a file: opened,
// its format checked, then read to the end (a bounded number of frames) as
// the render does, in the sample type its format takes, and as floats.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/wav_stream.h"

namespace {
constexpr long block_frames = 256;
constexpr long most_frames = 4096;  // past the first chunks; bounds the time per input

// One in-memory file for the run, rewritten for each input.
int memory_file() {
  static const int fd = memfd_create("wav_reader_fuzz", 0);
  return fd;
}

template <typename Sample>
void read_all(WavReader& reader) {
  std::vector<Sample> block(static_cast<size_t>(block_frames) * static_cast<size_t>(reader.format().channels));
  for (long total = 0; total < most_frames;) {
    const long n = reader.read(block.data(), block_frames);
    if (n <= 0) break;
    total += n;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memory_file();
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  for (int pass = 0; pass < 2; ++pass) {
    WavReader reader;
    std::string error;
    if (!reader.open(path, error)) return 0;
    const WavFormat& f = reader.format();
    if (pass == 1 || f.floating) read_all<float>(reader);
    else if (f.bits == 16) read_all<short>(reader);
    else read_all<int>(reader);
  }
  return 0;
}
