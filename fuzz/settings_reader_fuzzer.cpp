// Feeds arbitrary bytes to tesmar-render's settings reader as a plugin.ini:
// parsed for the section, then every key read and checked as the export does,
// and the bytes themselves read as one value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/render/profile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ProfileSection section;
  if (section.parse(bytes, "dsp_tesmar") == ProfileSection::Load::read) {
    for (const char* key : {"bass_freq", "bass", "treb_freq", "treb", "preamp", "vbass_freq", "vbass_gain",
                            "vbass_enable", "x", "y", "gui"}) {
      if (section.readable(key)) section.read_int(key, 0);
      section.text(key);
    }
  }
  whole_profile_int(bytes);
  profile_int(bytes);
  return 0;
}
