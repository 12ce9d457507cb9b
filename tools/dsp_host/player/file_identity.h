// Whether two paths lead to one file, however each is spelt.
#pragma once
#include <string>

// True when both paths open and lead to the same file: relative or absolute,
// in any letter case, with either slash, through a short name or another link.
// False when either cannot be opened, for instance because it does not exist.
bool same_file(const std::string& a, const std::string& b);
