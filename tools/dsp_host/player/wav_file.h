// PCM WAV files read and written through the multimedia RIFF functions.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <string>
#include <vector>

struct WavFile {
  std::vector<unsigned char> format;  // the fmt chunk exactly as stored, written back unchanged
  int channels = 0;
  int sample_rate = 0;
  int bits_per_sample = 0;  // the container width, what the plug-in is told
  int block_align = 0;      // bytes per frame
  std::vector<unsigned char> data;

  long long frame_count() const { return block_align ? data.size() / block_align : 0; }
};

// Reads a PCM file (plain or extensible format, any width and channel count).
// Returns false with a reason for a missing file, a non-RIFF/WAVE file, a format
// other than PCM, or a data chunk that ends before its declared size.
bool read_wav(const std::string& path, WavFile& wav, std::string& error);

// A WAV file being written under a temporary name beside its destination, so a
// failure never leaves a half file that looks finished.
struct WavOutput {
  std::string path;       // the destination
  std::string temp_path;  // where it is written until it is complete
  HMMIO handle = nullptr;
};

// Creates the temporary file, which shows early whether the destination is writable.
// Refuses a destination, or a temporary name, that is the file input_path names,
// which the output would otherwise replace.
bool begin_wav_output(const std::string& path, const std::string& input_path, WavOutput& out,
                      std::string& error);
// Writes the format and data, closes the file and moves it onto its destination.
bool finish_wav_output(WavOutput& out, const std::vector<unsigned char>& format,
                       const std::vector<unsigned char>& data, std::string& error);
// Closes and deletes the temporary file; the destination is left as it was.
void abandon_wav_output(WavOutput& out);
// The same for whichever output is open, if any: for the crash report, which
// cannot reach the command's own.
void abandon_open_wav_output();
