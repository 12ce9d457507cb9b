// What the validator's runner hands every check, and what a check hands back:
// one PASS or FAIL line's verdict and figure.
#pragma once
#include <string>

#include "tools/dsp_host/checks/check_report.h"

struct CheckResult {
  bool pass = false;
  std::string figure;  // the measured figure, or what went wrong
};

inline CheckResult passed(const std::string& figure) { return {true, figure}; }
inline CheckResult failed(const std::string& why) { return {false, why}; }

// Reproducible choices: the seed picks them all.
class RandomSource {
 public:
  explicit RandomSource(unsigned seed) : state(seed ? seed : 1) {}
  unsigned next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<unsigned>(n)); }

 private:
  unsigned state;
};

struct ValidateContext {
  std::string plugin;   // the DLL under test; checks load copies of it only
  std::string scratch;  // every copy and settings file lives below this folder
  RandomSource random{1};
  bool quick = false;
  int size = 0;     // the row's quick or full form: cycles, seconds, ...
  int variant = 0;  // which case of a family of rows
  CheckReport& report = check_report();

  // A folder of that name in the scratch folder.
  std::string folder(const std::string& name) const;
  // A copy of the plug-in in folder under that name.
  std::string copy_plugin(const std::string& folder, const std::string& name) const;
  // Plug-ins loaded from now on, here and in child processes, take the folder
  // of that name in the scratch folder for the user's roaming folder; its path.
  std::string use_per_user_folder(const std::string& name) const;
};
