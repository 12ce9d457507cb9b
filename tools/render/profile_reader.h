// Reads integers from a profile (INI) file the way the plug-in's own settings
// reads do: one section, case-insensitive names, a default for a missing key.
#pragma once
#include <map>
#include <string>

class ProfileSection {
 public:
  // Loads every key of `section` from `path`; false when the file cannot be read.
  bool load(const std::string& path, const std::string& section);
  // The key's integer, or default_value when the key is missing or empty.
  int read_int(const std::string& key, int default_value) const;

 private:
  std::map<std::string, std::string> values_;  // keys in lower case
};

// Decimal (or 0x hexadecimal) integer with optional sign after leading blanks;
// parsing stops at the first other character, and overflow wraps at 32 bits.
int profile_int(const std::string& text);
