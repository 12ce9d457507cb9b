#include "lv2ui/detached_open.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
// The program's path, found before forking: between fork and exec in a
// threaded host only async-signal-safe calls may run, and execvp may allocate.
std::string find_in_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}
}  // namespace

bool open_detached(const char* program, const char* argument) {
  const std::string path = find_in_path(program);
  if (path.empty()) {
    return false;
  }
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  const pid_t child = fork();
  if (child < 0) {
    return false;
  }
  if (child == 0) {
    if (fork() == 0) {
      setsid();
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
      }
      // Standard output and error stay, for the program's messages.
      close_range(3, ~0u, 0);
      execv(path.c_str(), argv);
    }
    _exit(0);
  }
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}
