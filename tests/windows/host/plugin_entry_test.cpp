// The built DLL as the player sees it: loaded from its file, entered through its one export.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "host/dsp_records.h"

namespace {

using GetHeader = DspHeader*(__cdecl*)();

// Builds the DLL's path from this executable's own: the length GetModuleFileNameA returns bounds
// the string, and everything after the last backslash is replaced by the DLL's name. With no
// backslash, find_last_of gives npos, npos + 1 wraps to 0, and the bare name is returned.
std::string dll_beside_this_program() {
  char path[MAX_PATH] = {};
  std::string s(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  return s.substr(0, s.find_last_of('\\') + 1) + "dsp_tesmar.dll";
}

// Loads the DLL once for the whole suite and frees it after the last test. Each test's SetUp stops
// the test at once when the load failed, so no test looks up an export in a null module.
class PluginEntry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { library = LoadLibraryA(dll_beside_this_program().c_str()); }
  static void TearDownTestSuite() {
    if (library) FreeLibrary(library);
    library = nullptr;
  }
  void SetUp() override { ASSERT_NE(library, nullptr) << "cannot load " << dll_beside_this_program(); }

  // A name, or an ordinal made with MAKEINTRESOURCEA, is passed straight to GetProcAddress. A
  // missing export comes back null, cast through void* to the header function's type.
  static GetHeader entry(const char* name) {
    return reinterpret_cast<GetHeader>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  }
  // Always goes through the export looked up by name, not by ordinal.
  static DspHeader* header() { return entry("winampDSPGetHeader2")(); }

  static HMODULE library;
};
HMODULE PluginEntry::library = nullptr;

// Ordinal 1 must resolve to the very address found by name, and ordinal 2 must resolve to nothing.
TEST_F(PluginEntry, ExportIsFoundByNameAndByOrdinalOne) {
  GetHeader by_name = entry("winampDSPGetHeader2");
  GetHeader by_ordinal = entry(MAKEINTRESOURCEA(1));
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(by_name, by_ordinal);
  EXPECT_EQ(entry(MAKEINTRESOURCEA(2)), nullptr);
  // The same header on every call.
  EXPECT_NE(by_name(), nullptr);
  // Calling twice through each lookup must give one pointer: the header is a fixed record, not
  // made anew per call.
  EXPECT_EQ(by_name(), by_ordinal());
}

TEST_F(PluginEntry, HeaderAndModuleRecordsHoldTheirStaticValues) {
  const DspHeader* h = header();
  EXPECT_EQ(h->version, 0x20);
  // The trailing space belongs to the expected text.
  EXPECT_STREQ(h->description, "Tesmar DSP for Winamp ");
  ASSERT_NE(h->module_at, nullptr);
  ASSERT_NE(h->key, nullptr);

  const DspModule* m = h->module_at(0);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->description, "Tesmar DSP v1.0");
  EXPECT_EQ(m->user_data, nullptr);
  EXPECT_NE(m->configure, nullptr);
  EXPECT_NE(m->init, nullptr);
  EXPECT_NE(m->modify_samples, nullptr);
  EXPECT_NE(m->quit, nullptr);
}

// Negative indices and both int extremes must all give null, while index 0 must give the same
// module on every call.
TEST_F(PluginEntry, OnlyIndexZeroHasAModule) {
  const DspHeader* h = header();
  DspModule* first = h->module_at(0);
  EXPECT_EQ(h->module_at(0), first);
  for (int index : {1, 2, -1, INT_MAX, INT_MIN}) {
    EXPECT_EQ(h->module_at(index), nullptr) << "index " << index;
  }
}

// The key function is checked only against fixed pairs of input and result, negative ones among
// them.
TEST_F(PluginEntry, KeyFunctionValues) {
  struct Case {
    int value, key;
  };
  const Case cases[] = {{0, 13293},          {1, 1103528539},    {2, 59560133},
                        {-1, -1043981697},   {12345, 1406937611}};
  const DspHeader* h = header();
  for (const Case& c : cases) EXPECT_EQ(h->key(c.value), c.key) << "value " << c.value;
}

}  // namespace
