/*
 * Makes folders and plug-in copies below the scratch folder and returns their paths.
 * CreateDirectoryA leaves an existing folder as it is, and CopyFileA with FALSE overwrites an
 * earlier copy, so a repeated name is reused.
 */
#include "tools/dsp_host/checks/check_context.h"

#include <windows.h>

#include "tools/dsp_host/instruments/per_user_folder.h"

std::string ValidateContext::folder(const std::string& name) const {
  const std::string path = scratch + "\\" + name;
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

std::string ValidateContext::copy_plugin(const std::string& where, const std::string& name) const {
  const std::string path = where + "\\" + name;
  CopyFileA(plugin.c_str(), path.c_str(), FALSE);
  return path;
}

std::string ValidateContext::use_per_user_folder(const std::string& name) const {
  const std::string path = folder(name);
  SetEnvironmentVariableA(per_user_folder_variable, path.c_str());
  return path;
}
