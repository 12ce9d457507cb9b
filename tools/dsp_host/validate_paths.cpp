/*
 * Runs the plug-in from three awkward places in the scratch folder and prints one PASS or FAIL
 * line for each. The first two cases pass when init and quit complete and no plugin.ini turns up
 * anywhere below the case's folder. The third passes only when plugin.ini appears beside the DLL.
 */
#include "tools/dsp_host/validate_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/dsp_host/validate_support.h"

// A folder whose path leaves no room for "\plugin.ini", a module path longer than the
// 260-byte buffer, and a DLL loaded by a bare file name.
void check_paths(const std::string& source) {
  std::string problem;
  std::vector<short> out;
  const std::vector<short> in = test_signal(4096, 17);

  // Build a folder whose full path is exactly the given length.
  auto deep_folder = [&](const std::string& name, size_t length) {
    std::string path = make_folder(name);
    while (path.size() < length) {
      // The minus one leaves room for the backslash, so the path never overshoots. A 30-character
      // start reaches 250 in three steps: segments of 100, 100 and then 17 'd's.
      const size_t room = length - path.size() - 1;
      path += "\\" + std::string(std::min<size_t>(room, 100), 'd');
      CreateDirectoryW(widen("\\\\?\\" + path).c_str(), nullptr);
    }
    return path;
  };

  const std::string tight = deep_folder("long_a", 250);
  bool ok = true;
  std::string figure;
  // A scratch root already longer than 250 characters comes back unchanged and longer, so this
  // case cannot be built.
  if (tight.size() != 250) {
    ok = false;
    figure = "the scratch folder's path is too long to build the case";
  } else {
    // The 5-byte name makes the DLL path 250 + 1 + 5 = 256 characters, while "\plugin.ini" beside
    // it would need 261.
    const std::string dll = copy_plugin(source, tight, "t.dll");
    ok = process_once(dll, in, out, problem);
    std::string where;
    if (ok && settings_file_below(scratch_root + "\\long_a", where)) {
      ok = false;
      figure = "a settings file appeared at " + where;
    } else {
      figure = "a 256-character DLL path in a 250-character folder: init and quit complete, no settings file";
    }
  }
  report_check(ok, "overlong plug-in folder", ok || problem.empty() ? figure : problem);

  const std::string deeper = deep_folder("long_b", 300);
  const std::string long_dll = "\\\\?\\" + deeper + "\\dsp_tesmar.dll";
  // The 15 counted in the report below is the backslash plus the 14 characters of dsp_tesmar.dll.
  CopyFileW(widen(source).c_str(), widen(long_dll).c_str(), FALSE);
  ok = process_once(long_dll, in, out, problem);
  std::string where;
  if (ok && settings_file_below(scratch_root + "\\long_b", where)) {
    ok = false;
    problem = "a settings file appeared at " + where;
  }
  report_check(ok, "module path beyond 260 bytes",
               ok ? "a " + std::to_string(deeper.size() + 15) +
                        "-character DLL path: init and quit complete, no settings file"
                  : problem);

  const std::string bare_folder = make_folder("bare");
  copy_plugin(source, bare_folder, "tesmar_bare.dll");
  // The current directory points at the DLL's folder only for this one run, and is restored before
  // the result is judged.
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  SetCurrentDirectoryA(bare_folder.c_str());
  ok = process_once("tesmar_bare.dll", in, out, problem);
  SetCurrentDirectoryA(previous);
  const bool settings_beside = file_exists(bare_folder + "\\plugin.ini");
  report_check(ok && settings_beside, "bare DLL file name",
               !ok ? problem
               : settings_beside
                   ? "loaded as tesmar_bare.dll: init and quit complete, settings beside the DLL"
                   : "no settings file beside the DLL");
}
