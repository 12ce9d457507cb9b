// Reads integers from a profile (INI) file the way the plug-in's own settings
// reads do: one section, case-insensitive names, a default for a missing key.
// It also tells what the player would pass over in silence (a file that is
// not text, no section of ours, a value that is not a number), since a user
// who hands the file over wants to know that the sound is not theirs.
#pragma once
#include <map>
#include <string>

class ProfileSection {
 public:
  enum class Load { read, cannot_read, not_text, no_section };

  // Loads every key of `section` from `path`.
  Load load(const std::string& path, const std::string& section);
  // The same from the file's bytes: ANSI or UTF-8 text, or UTF-16 (little
  // endian, with its byte order mark) as the platform's reader also takes.
  Load parse(const std::string& bytes, const std::string& section);

  // The key's integer, or default_value when the key is missing or empty.
  int read_int(const std::string& key, int default_value) const;
  // False when the key holds something that is not a whole number (the
  // player would read its leading digits, or 0).
  bool readable(const std::string& key) const;
  // The key's text as the file holds it (trimmed), empty when missing.
  std::string text(const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;  // keys in lower case
};

// Decimal (or 0x hexadecimal) integer with optional sign after leading blanks;
// parsing stops at the first other character, and overflow wraps at 32 bits.
int profile_int(const std::string& text);

// True when the text is such a number and nothing else but blanks.
bool whole_profile_int(const std::string& text);
