#include "tools/dsp_host/player/file_identity.h"

#include <windows.h>

namespace {

bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return ok;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  if (!identify(a, x) || !identify(b, y)) return false;
  // Volume and file index name the file. Size and write time cost nothing
  // more and keep two files apart where a file system reuses an index across
  // the volumes of one drive (as one drive letter over several mounts can).
  return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow && x.nFileSizeHigh == y.nFileSizeHigh &&
         x.nFileSizeLow == y.nFileSizeLow &&
         CompareFileTime(&x.ftLastWriteTime, &y.ftLastWriteTime) == 0;
}
