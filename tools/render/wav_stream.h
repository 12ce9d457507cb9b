// PCM WAV files read and written block by block, keeping the input's own
// sample width, channel count and rate.
#pragma once
#include <sndfile.h>

#include <string>
#include <vector>

struct WavFormat {
  int bits = 0;      // 8, 16, 24 or 32; 0 for float samples
  bool floating = false;  // 32-bit float samples
  int channels = 0;
  int rate = 0;
  int sf_format = 0;  // container and encoding, reused for the output unless replaced
};

class WavReader {
 public:
  ~WavReader();
  // False with `error` set when the file is missing or not a PCM or float WAV.
  bool open(const std::string& path, std::string& error);
  const WavFormat& format() const { return format_; }
  // Reads up to `frames` frames; returns the number read (0 at the end).
  long read(short* samples, long frames);
  long read(int* samples, long frames);
  // As floats: 16-bit samples over 32768, exactly.
  long read(float* samples, long frames);

 private:
  SNDFILE* file_ = nullptr;
  WavFormat format_;
};

// Writes to a temporary name beside `path` and renames it only on commit, so
// a failed run never leaves a file that looks finished.
class WavWriter {
 public:
  ~WavWriter();
  bool open(const std::string& path, const WavFormat& format, std::string& error);
  bool write(const short* samples, long frames);
  bool write(const int* samples, long frames);
  bool write(const float* samples, long frames);
  bool commit(std::string& error);

 private:
  SNDFILE* file_ = nullptr;
  std::string path_, temp_path_;
};
