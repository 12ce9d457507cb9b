// Files in the validator's scratch folder: whole-file reads and writes, removal of
// deep trees, and plugin.ini contents.
#pragma once
#include <string>
#include <utility>
#include <vector>

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
std::wstring widen(const std::string& text);
// Removes the folder and everything below it, paths beyond 260 characters too.
void remove_tree(const std::string& path);
// True, with its path in where, when a plugin.ini lies anywhere below folder.
bool settings_file_below(const std::string& folder, std::string& where);
// A plugin.ini with these keys of section dsp_tesmar.
std::string settings_text(const std::vector<std::pair<std::string, int>>& values);
