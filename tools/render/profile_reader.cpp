/*
 * Reads one named section of an INI-style profile into a map from key to value, and turns values
 * into ints. load reads the whole file and passes the bytes to parse. parse decodes UTF-16 little
 * endian when it starts with FF FE, removes a UTF-8 byte order mark, rejects anything that is not
 * text, and gathers key=value pairs from every section whose name matches. Keys are lower-cased
 * both when stored and when looked up, so lookups ignore case. read_int, readable and text only
 * consult the map that the last parse filled.
 */
#include "tools/render/profile_reader.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace {
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// UTF-16 little endian to bytes: what a profile's names and numbers use is
// ASCII, anything else becomes '?'.
std::string from_utf16(const std::string& bytes) {
  std::string text;
  // Starts at 2 to skip the byte order mark; a lone byte left at the end is dropped. FF FE 41 00
  // gives "A".
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return text;
}

// Control characters other than blanks and line ends do not occur in text;
// a NUL byte is the sign of a binary file.
bool looks_like_text(const std::string& text) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // A UTF-16 NUL unit has become a zero char by this point, so it fails here as well.
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != '\v') return false;
    if (u == 0x7f) return false;
  }
  return true;
}

// Where the number's digits start and how many there are.
size_t number_digits(const std::string& text, size_t& i, unsigned& base) {
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  size_t n = 0;
  for (size_t j = i; j < text.size(); ++j, ++n) {
    const unsigned char c = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(text[j])));
    const bool digit = std::isdigit(c) || (base == 16 && c >= 'a' && c <= 'f');
    if (!digit) break;
  }
  return n;
}
}  // namespace

// cannot_read covers both a file that will not open and a failed read; otherwise the result comes
// from parse.
ProfileSection::Load ProfileSection::load(const std::string& path, const std::string& section) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Load::cannot_read;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return Load::cannot_read;
  return parse(bytes.str(), section);
}

ProfileSection::Load ProfileSection::parse(const std::string& bytes, const std::string& section) {
  // Cleared before every check, so even a not_text result leaves no values from an earlier parse.
  values_.clear();
  const bool utf16 = bytes.size() >= 2 && bytes[0] == '\xff' && bytes[1] == '\xfe';
  std::string text = utf16 ? from_utf16(bytes) : bytes;
  if (text.compare(0, 3, "\xef\xbb\xbf") == 0) text.erase(0, 3);  // UTF-8's byte order mark
  if (!looks_like_text(text)) return Load::not_text;
  const std::string wanted = lower(section);
  bool inside = false, found = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = trim(line);
    // Comments are lines whose first non-blank character is ';'.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      // A header with no ']' ends the current section. A name is compared trimmed and lower-cased,
      // so "[ Settings ]" matches "settings", and every section with that name contributes. A
      // section found but holding no keys still gives read.
      inside = close != std::string::npos && lower(trim(line.substr(1, close - 1))) == wanted;
      found = found || inside;
      continue;
    }
    // Everything after the first '=' is the value, so "a = b=c" stores key "a" with value "b=c";
    // lines without '=' are skipped.
    const size_t eq = line.find('=');
    if (!inside || eq == std::string::npos) continue;
    // The first occurrence of a key wins, as with the platform's reader.
    values_.emplace(lower(trim(line.substr(0, eq))), trim(line.substr(eq + 1)));
  }
  return found ? Load::read : Load::no_section;
}

// Only a missing or empty value gives the default: "abc" reads as 0 and "12abc" as 12.
int ProfileSection::read_int(const std::string& key, int default_value) const {
  const auto it = values_.find(lower(key));
  if (it == values_.end() || it->second.empty()) return default_value;
  return profile_int(it->second);
}

// True whenever read_int would use the default or the whole value is one number.
bool ProfileSection::readable(const std::string& key) const {
  const auto it = values_.find(lower(key));
  return it == values_.end() || it->second.empty() || whole_profile_int(it->second);
}

std::string ProfileSection::text(const std::string& key) const {
  const auto it = values_.find(lower(key));
  return it == values_.end() ? std::string() : it->second;
}

// Digits accumulate in 32 unsigned bits and wrap: "4294967295" and "-1" both give -1. An empty or
// digit-less text, including a bare "0x", gives 0.
int profile_int(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  unsigned base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else break;
    if (digit >= base) break;
    value = value * base + digit;
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// True only for at least one digit followed by blanks alone: " -12 " passes, while "12a", "+" and
// "0x" do not.
bool whole_profile_int(const std::string& text) {
  size_t i = 0;
  unsigned base = 10;
  const size_t digits = number_digits(text, i, base);
  if (digits == 0) return false;
  return trim(text.substr(i + digits)).empty();
}
