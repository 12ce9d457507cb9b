// The validator's reliability checks: every window-system object and heap block
// the plug-in takes is given back, over load cycles with the windows worked; and
// each acquisition the plug-in makes, failed in turn, leaves it sound.
#pragma once
#include <functional>
#include <string>

using CheckReport = std::function<void(bool pass, const std::string& name, const std::string& figure)>;

struct ReliabilityContext {
  std::string plugin;  // the DLL under test; the checks work on copies
  std::string folder;  // a scratch folder of the checks' own
  bool quick = false;
  CheckReport report;
};

void check_object_census(const ReliabilityContext& context);
void check_failed_acquisitions(const ReliabilityContext& context);
