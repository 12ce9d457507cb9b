#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "lv2ui/detached_open.h"

// The browser is started for the UI and owed nothing: the program runs, and by
// the time open_detached returns no child of the host is left to reap.
TEST(DetachedOpen, RunsTheProgramAndLeavesNoChildToReap) {
  char folder[] = "/tmp/detached_open_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string made = std::string(folder) + "/made";
  // Told when the program makes its file, rather than looking again and again.
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder, IN_CREATE), 0);
  ASSERT_TRUE(open_detached("touch", made.c_str()));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  pollfd created = {watch, POLLIN, 0};
  if (access(made.c_str(), F_OK) != 0) poll(&created, 1, 20000);  // a generous bound
  close(watch);
  EXPECT_EQ(access(made.c_str(), F_OK), 0);
  std::remove(made.c_str());
  rmdir(folder);
}

TEST(DetachedOpen, AProgramNotInThePathStartsNothing) {
  EXPECT_FALSE(open_detached("no-such-program-of-ours", "x"));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}
