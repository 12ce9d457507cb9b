// Each object the main and about windows allocate at init refused in turn: init
// and quit complete, and no stored setting is lost or replaced by one never read.
// This test binary replaces the nothrow new through which the plug-in allocates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "dsp/tone_parameters.h"
#include "host/module_lifecycle.h"
#include "settings/slider_settings.h"

namespace {
long planned = 0;  // refuse the planned-th allocation; 0 refuses none
long seen = 0;
bool refused = false;
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (planned && ++seen == planned) {
    refused = true;
    return nullptr;
  }
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

namespace {

TEST(RefusedAllocation, InitAndQuitKeepEveryStoredSetting) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string ini = exe;
  ini = ini.substr(0, ini.rfind('\\')) + "\\plugin.ini";
  DspModule module = {"test", nullptr, GetModuleHandleW(nullptr), nullptr, nullptr, nullptr, nullptr, nullptr};
  // An unmoved slider stores the percentage it read (40 and 65 would come back as
  // 39 and 64 through a position).
  struct Stored {
    const char* key;
    const char* value;
  };
  const Stored stored[] = {{"vbass_enable", "1"}, {"bass", "40"}, {"preamp", "65"}, {"gui", "0"}};

  long n = 1;
  for (;; ++n) {
    DeleteFileA(ini.c_str());
    for (const Stored& s : stored) WritePrivateProfileStringA(settings_section, s.key, s.value, ini.c_str());
    tone_parameters.vbass_enable.store(0);  // its value at load
    seen = 0;
    refused = false;
    planned = n;
    init_module(&module);
    planned = 0;
    EXPECT_EQ(tone_parameters.vbass_enable.load(), 1) << "allocation " << n << " refused";
    quit_module(&module);
    for (const Stored& s : stored) {
      char value[32];
      GetPrivateProfileStringA(settings_section, s.key, "(none)", value, sizeof value, ini.c_str());
      EXPECT_EQ(std::string(value), s.value) << s.key << " after allocation " << n << " was refused";
    }
    if (!refused) break;
  }
  DeleteFileA(ini.c_str());
  EXPECT_GT(n, 20) << "fewer allocations at init than the windows' objects";
}

}  // namespace
