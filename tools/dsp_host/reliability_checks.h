// The validator's reliability checks: every window-system object and heap block
// the plug-in takes is given back, over load cycles with the windows worked; and
// each acquisition the plug-in makes, failed in turn, leaves it sound.
#pragma once
#include <string>

// Load cycles with the object census (object_census_check.cpp).
void check_object_census(const std::string& source, bool quick);
// Each acquisition of init, first paint, configure and a drag failed once (failed_acquisitions_check.cpp).
void check_failed_acquisitions(const std::string& source, bool quick);
