/*
 * Reads and writes PCM WAV files through the multimedia RIFF calls. read_wav opens the file,
 * read_chunks finds the WAVE form and its fmt and data chunks wherever they lie, and parse_format
 * checks the fmt chunk and fills in the layout. Writing takes three steps: begin_wav_output
 * creates a temporary file beside the destination, finish_wav_output writes both chunks and moves
 * the result into place, and abandon_wav_output closes and deletes it. open_output points at the
 * output between begin and finish or abandon, so abandon_open_wav_output can reach it without the
 * caller.
 */
#include "tools/dsp_host/player/wav_file.h"

#include <cstring>

#include "tools/dsp_host/player/file_identity.h"

namespace {

const FOURCC wave_id = mmioFOURCC('W', 'A', 'V', 'E');
WavOutput* open_output = nullptr;
const FOURCC fmt_id = mmioFOURCC('f', 'm', 't', ' ');
const FOURCC data_id = mmioFOURCC('d', 'a', 't', 'a');

constexpr int pcm_tag = 1;
constexpr int extensible_tag = 0xFFFE;
// The PCM sub-format of the extensible header, as it lies in the file.
const unsigned char pcm_subformat[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};

// Little-endian reads, as RIFF stores numbers; read_u32 widens the top byte to unsigned first, so
// shifting it by 24 cannot reach the sign bit of int.
int read_u16(const unsigned char* p) { return p[0] | p[1] << 8; }
unsigned read_u32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24;
}

// mmioOpenA takes a writable name, so the path is copied into a terminated buffer of its own.
HMMIO open_file(const std::string& path, DWORD flags) {
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  return mmioOpenA(name.data(), nullptr, flags);
}

bool fail(std::string& error, const std::string& path, const std::string& problem) {
  error = path + ": " + problem;
  return false;
}

// Checks the fmt chunk and takes the layout from it.
bool parse_format(WavFile& wav, const std::string& path, std::string& error) {
  const std::vector<unsigned char>& f = wav.format;
  if (f.size() < 16) return fail(error, path, "the format chunk is too short");
  // The fixed fields lie at offsets 0 (tag), 2 (channels), 4 (rate), 12 (block align) and 14
  // (bits). An extensible header of at least 40 bytes counts as PCM when its sub-format's first
  // two bytes, read at offset 24, hold the PCM tag and its other 14 bytes match the table's last
  // 14.
  const int tag = read_u16(&f[0]);
  bool pcm = tag == pcm_tag;
  if (tag == extensible_tag && f.size() >= 40) {
    pcm = read_u16(&f[24]) == pcm_tag && std::memcmp(&f[26], pcm_subformat + 2, 14) == 0;
  }
  if (!pcm) return fail(error, path, "not PCM audio (format tag " + std::to_string(tag) + ")");
  wav.channels = read_u16(&f[2]);
  const unsigned rate = read_u32(&f[4]);
  wav.block_align = read_u16(&f[12]);
  wav.bits_per_sample = read_u16(&f[14]);
  // Bits are rounded up to whole bytes, so 12-bit samples take 2 bytes and 24-bit take 3, and
  // 24-bit stereo must have a block align of 6. The rate bound keeps the cast to int exact.
  const int bytes_per_sample = (wav.bits_per_sample + 7) / 8;
  if (wav.channels < 1 || wav.bits_per_sample < 1 || wav.bits_per_sample > 32 || rate < 1 ||
      rate > 0x7FFFFFFF || wav.block_align != wav.channels * bytes_per_sample) {
    return fail(error, path, "unsupported PCM layout");
  }
  wav.sample_rate = static_cast<int>(rate);
  return true;
}

bool read_chunks(HMMIO h, WavFile& wav, const std::string& path, std::string& error) {
  MMCKINFO riff{};
  riff.fccType = wave_id;
  if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
    return fail(error, path, "not a RIFF/WAVE file");
  }
  // The file size feeds the truncation check. Each chunk search seeks back to chunks_start first,
  // so the chunk order does not matter; chunks_start skips the 4-byte form type after the RIFF
  // header.
  const LONG file_size = mmioSeek(h, 0, SEEK_END);
  const LONG chunks_start = static_cast<LONG>(riff.dwDataOffset) + 4;

  MMCKINFO chunk{};
  chunk.ckid = fmt_id;
  if (mmioSeek(h, chunks_start, SEEK_SET) != chunks_start ||
      mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
    return fail(error, path, "no format chunk");
  }
  // The bound caps what a declared size can make resize allocate. mmioDescend leaves the position
  // at the chunk's data, which is what the read takes.
  if (chunk.cksize > 0x10000) return fail(error, path, "the format chunk is too long");
  wav.format.resize(chunk.cksize);
  if (mmioRead(h, reinterpret_cast<HPSTR>(wav.format.data()), static_cast<LONG>(chunk.cksize)) !=
      static_cast<LONG>(chunk.cksize)) {
    return fail(error, path, "the format chunk is truncated");
  }
  if (!parse_format(wav, path, error)) return false;

  // The data chunk may come before or after the format chunk.
  chunk = MMCKINFO{};
  chunk.ckid = data_id;
  if (mmioSeek(h, chunks_start, SEEK_SET) != chunks_start ||
      mmioDescend(h, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
    return fail(error, path, "no data chunk");
  }
  // The sum is taken in 64 bits so a large declared size cannot wrap. For example, 1000 bytes
  // declared at offset 44 in a 500-byte file fail with 1000 declared and 456 present.
  if (file_size < 0 || chunk.dwDataOffset + static_cast<unsigned long long>(chunk.cksize) >
                           static_cast<unsigned long long>(file_size)) {
    return fail(error, path, "the data chunk is truncated (" + std::to_string(chunk.cksize) +
                                 " bytes declared, " +
                                 std::to_string(file_size - static_cast<LONG>(chunk.dwDataOffset)) +
                                 " present)");
  }
  wav.data.resize(chunk.cksize);
  if (chunk.cksize > 0 &&
      mmioRead(h, reinterpret_cast<HPSTR>(wav.data.data()), static_cast<LONG>(chunk.cksize)) !=
          static_cast<LONG>(chunk.cksize)) {
    return fail(error, path, "the data chunk is truncated");
  }
  return true;
}

}  // namespace

bool read_wav(const std::string& path, WavFile& wav, std::string& error) {
  // Reset first, so on a failure wav holds nothing from an earlier file.
  wav = WavFile{};
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(error, path, "no such file");
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(error, path, "is a directory");
  HMMIO h = open_file(path, MMIO_READ | MMIO_ALLOCBUF | MMIO_DENYWRITE);
  if (!h) return fail(error, path, "cannot be opened");
  const bool ok = read_chunks(h, wav, path, error);
  mmioClose(h, 0);
  return ok;
}

bool begin_wav_output(const std::string& path, const std::string& input_path, WavOutput& out,
                      std::string& error) {
  out.path = path;
  // Both names are compared with the input: creating the temporary file empties whatever it names,
  // and finish_wav_output moves it onto the destination.
  out.temp_path = path + ".partial";
  if (same_file(path, input_path)) {
    return fail(error, path, "is the input file " + input_path + "; choose another output file");
  }
  if (same_file(out.temp_path, input_path)) {
    return fail(error, path,
                "its temporary name " + out.temp_path + " is the input file; choose another output file");
  }
  out.handle = open_file(out.temp_path, MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF);
  if (!out.handle) return fail(error, path, "cannot be written");
  open_output = &out;
  return true;
}

bool finish_wav_output(WavOutput& out, const std::vector<unsigned char>& format,
                       const std::vector<unsigned char>& data, std::string& error) {
  HMMIO h = out.handle;
  open_output = nullptr;
  MMCKINFO riff{};
  riff.fccType = wave_id;
  MMCKINFO fmt{};
  fmt.ckid = fmt_id;
  MMCKINFO body{};
  body.ckid = data_id;
  const LONG format_size = static_cast<LONG>(format.size());
  const LONG data_size = static_cast<LONG>(data.size());
  // The chain stops at the first failing call. MMIO_CREATERIFF writes the RIFF header with the
  // WAVE form type, each ascend fills in its chunk's size, and an empty data vector skips the
  // write.
  bool ok = mmioCreateChunk(h, &riff, MMIO_CREATERIFF) == MMSYSERR_NOERROR &&
            mmioCreateChunk(h, &fmt, 0) == MMSYSERR_NOERROR &&
            mmioWrite(h, reinterpret_cast<const char*>(format.data()), format_size) == format_size &&
            mmioAscend(h, &fmt, 0) == MMSYSERR_NOERROR &&
            mmioCreateChunk(h, &body, 0) == MMSYSERR_NOERROR &&
            (data_size == 0 ||
             mmioWrite(h, reinterpret_cast<const char*>(data.data()), data_size) == data_size) &&
            mmioAscend(h, &body, 0) == MMSYSERR_NOERROR && mmioAscend(h, &riff, 0) == MMSYSERR_NOERROR;
  // Cleared before the close, so a later abandon_wav_output neither closes it again nor deletes
  // anything. The close runs even after a failed write, and a failed close fails the output too.
  out.handle = nullptr;
  ok = mmioClose(h, 0) == MMSYSERR_NOERROR && ok;
  if (!ok) {
    DeleteFileA(out.temp_path.c_str());
    return fail(error, out.path, "cannot be written");
  }
  if (!MoveFileExA(out.temp_path.c_str(), out.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(out.temp_path.c_str());
    return fail(error, out.path, "cannot be replaced");
  }
  return true;
}

void abandon_wav_output(WavOutput& out) {
  // The temporary file is deleted only while the handle is open, so after finish_wav_output this
  // leaves the disk alone.
  if (open_output == &out) open_output = nullptr;
  if (out.handle) {
    mmioClose(out.handle, 0);
    out.handle = nullptr;
    DeleteFileA(out.temp_path.c_str());
  }
}

void abandon_open_wav_output() {
  if (open_output) abandon_wav_output(*open_output);
}
