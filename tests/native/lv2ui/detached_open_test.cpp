#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "lv2ui/detached_open.h"

// The browser is started for the UI and owed nothing: the program runs, and by
// the time open_detached returns no child of the host is left to reap.
TEST(DetachedOpen, RunsTheProgramAndLeavesNoChildToReap) {
  char folder[] = "/tmp/detached_open_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string made = std::string(folder) + "/made";
  ASSERT_TRUE(open_detached("touch", made.c_str()));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (access(made.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(access(made.c_str(), F_OK), 0);
  std::remove(made.c_str());
  rmdir(folder);
}

TEST(DetachedOpen, AProgramNotInThePathStartsNothing) {
  EXPECT_FALSE(open_detached("no-such-program-of-ours", "x"));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}
