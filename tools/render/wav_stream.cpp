/*
 * Wraps libsndfile for the render tool. WavReader opens a file, accepts only WAV or WAVEX holding
 * 8- to 32-bit PCM or float samples, records its format and hands out frames as short, int or
 * float. WavWriter writes into a temporary file beside the target, and commit closes it and
 * renames it into place. A writer dropped before commit deletes that temporary file.
 */
#include "tools/render/wav_stream.h"

#include <unistd.h>

#include <cstdio>

namespace {
// libsndfile's messages, without their "System error : " prefix and final dot.
std::string sndfile_problem() {
  // With a null handle sf_strerror reports the last error not tied to an open file, here the
  // failed sf_open.
  std::string m = sf_strerror(nullptr);
  const std::string prefix = "System error : ";
  if (m.compare(0, prefix.size(), prefix) == 0) m.erase(0, prefix.size());
  while (!m.empty() && (m.back() == '.' || m.back() == '\n')) m.pop_back();
  return m;
}

int bits_of(int sf_format) {
  // Only the encoding bits count; any other encoding, float included, gives 0, which open then
  // sorts out.
  switch (sf_format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32: return 32;
    default: return 0;
  }
}
}  // namespace

WavReader::~WavReader() {
  if (file_) sf_close(file_);
}

bool WavReader::open(const std::string& path, std::string& error) {
  SF_INFO info = {};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (!file_) {
    error = "cannot read as WAV: " + sndfile_problem();
    return false;
  }
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) {
    error = "not a WAV file";
    return false;
  }
  format_.bits = bits_of(info.format);
  format_.floating = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
  // Rejects, for example, double or compressed encodings; file_ stays open here and the destructor
  // closes it.
  if (format_.bits == 0 && !format_.floating) {
    error = "not PCM samples (8, 16, 24 or 32 bits) nor 32-bit float";
    return false;
  }
  if (info.channels < 1) {
    error = "no channels";
    return false;
  }
  format_.channels = info.channels;
  format_.rate = info.samplerate;
  // The whole format is kept so the writer repeats the input's container and encoding.
  format_.sf_format = info.format;
  return true;
}

long WavReader::read(short* samples, long frames) {
  return static_cast<long>(sf_readf_short(file_, samples, frames));
}

long WavReader::read(int* samples, long frames) {
  return static_cast<long>(sf_readf_int(file_, samples, frames));
}

long WavReader::read(float* samples, long frames) {
  return static_cast<long>(sf_readf_float(file_, samples, frames));
}

WavWriter::~WavWriter() {
  if (file_) {
    sf_close(file_);
    // Runs only when commit never did, since commit clears file_ first.
    std::remove(temp_path_.c_str());
  }
}

bool WavWriter::open(const std::string& path, const WavFormat& format, std::string& error) {
  path_ = path;
  // The process id keeps runs writing the same output apart.
  temp_path_ = path + ".partial-" + std::to_string(static_cast<long>(getpid()));
  SF_INFO info = {};
  info.samplerate = format.rate;
  info.channels = format.channels;
  info.format = format.sf_format;
  file_ = sf_open(temp_path_.c_str(), SFM_WRITE, &info);
  if (!file_) {
    error = "cannot create: " + sndfile_problem();
    return false;
  }
  return true;
}

bool WavWriter::write(const short* samples, long frames) {
  // A short write counts as failure.
  return sf_writef_short(file_, samples, frames) == frames;
}

bool WavWriter::write(const int* samples, long frames) {
  return sf_writef_int(file_, samples, frames) == frames;
}

bool WavWriter::write(const float* samples, long frames) {
  return sf_writef_float(file_, samples, frames) == frames;
}

bool WavWriter::commit(std::string& error) {
  // Closing first finishes the header; only then may the file take the target name.
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (closed != 0 || std::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    error = closed != 0 ? "cannot finish writing" : "cannot rename the finished file into place";
    std::remove(temp_path_.c_str());
    return false;
  }
  return true;
}
