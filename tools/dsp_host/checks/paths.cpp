// A folder whose path leaves no room for "\plugin.ini", a module path longer than the
// 260-byte buffer, and a DLL loaded by a bare file name.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/dsp_host/player/plugin_instance.h"
#include "tools/dsp_host/check_tools/scratch_files.h"
#include "tools/dsp_host/check_tools/test_signal.h"
#include "tools/dsp_host/checks/checks.h"

namespace {

// A folder whose full path is exactly the given length.
std::string deep_folder(ValidateContext& ctx, const std::string& name, size_t length) {
  // Appends "\" plus up to 100 'd' characters until the path is exactly length long, since each
  // step adds min(room, 100) + 1 characters: a 40-character base heading for 250 goes 40, 141,
  // 242, 250. A base already at or past length is returned unchanged.
  std::string path = ctx.folder(name);
  while (path.size() < length) {
    const size_t room = length - path.size() - 1;
    path += "\\" + std::string(std::min<size_t>(room, 100), 'd');
    CreateDirectoryW(widen("\\\\?\\" + path).c_str(), nullptr);
  }
  return path;
}

const std::vector<short>& signal() {
  // Built once on first use and shared by every check in this file.
  static const std::vector<short> in = test_signal(4096, 17);
  return in;
}

}  // namespace

CheckResult check_overlong_folder(ValidateContext& ctx) {
  // 250 characters plus "\t.dll" makes a 256-character DLL path, and 250 plus "\plugin.ini" (11)
  // makes 261, one past the 260-byte buffer.
  const std::string tight = deep_folder(ctx, "long_a", 250);
  if (tight.size() != 250) return failed("the scratch folder's path is too long to build the case");
  std::string problem, where;
  std::vector<short> out;
  if (!process_once(ctx.copy_plugin(tight, "t.dll"), signal(), out, problem)) return failed(problem);
  // Any settings file anywhere under the deep tree counts as a failure.
  if (settings_file_below(ctx.scratch + "\\long_a", where))
    return failed("a settings file appeared at " + where);
  return passed(
      "a 256-character DLL path in a 250-character folder: init and quit complete, no settings file");
}

CheckResult check_long_module_path(ValidateContext& ctx) {
  const std::string deeper = deep_folder(ctx, "long_b", 300);
  const std::string long_dll = "\\\\?\\" + deeper + "\\dsp_tesmar.dll";
  CopyFileW(widen(ctx.plugin).c_str(), widen(long_dll).c_str(), FALSE);
  std::string problem, where;
  std::vector<short> out;
  if (!process_once(long_dll, signal(), out, problem)) return failed(problem);
  if (settings_file_below(ctx.scratch + "\\long_b", where))
    return failed("a settings file appeared at " + where);
  return passed("a " + std::to_string(deeper.size() + 15) +
                "-character DLL path: init and quit complete, no settings file");
}

CheckResult check_bare_file_name(ValidateContext& ctx) {
  const std::string bare_folder = ctx.folder("bare");
  ctx.copy_plugin(bare_folder, "tesmar_bare.dll");
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  // The DLL is loaded by a bare name, so the current directory is set to its folder for the load.
  SetCurrentDirectoryA(bare_folder.c_str());
  std::string problem;
  std::vector<short> out;
  const bool ok = process_once("tesmar_bare.dll", signal(), out, problem);
  // Restored before the result is looked at, so a failed load does not leave the directory
  // changed.
  SetCurrentDirectoryA(previous);
  if (!ok) return failed(problem);
  if (!file_exists(bare_folder + "\\plugin.ini")) return failed("no settings file beside the DLL");
  return passed("loaded as tesmar_bare.dll: init and quit complete, settings beside the DLL");
}
