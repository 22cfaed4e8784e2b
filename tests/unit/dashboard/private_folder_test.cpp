/*
 * Checks that a private folder is closed to other users, disappears with its object, and that
 * creating one clears folders whose name carries the id of a process that has ended.
 */
#include "dashboard/private_folder.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zuna::dashboard {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t ended_process() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output the child inherited from the test program.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(PrivateFolder, OnlyItsUserMayEnterAndItGoesWithItsContents) {
  fs::path path;
  {
    const PrivateFolder folder;
    path = folder.path();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    std::ofstream(path / "server.sock") << "x";
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(PrivateFolder, FoldersOfKilledProcessesAreRemovedOthersKept) {
  const auto temporary = fs::temp_directory_path();
  const auto left_behind = temporary / ("zuna-dashboard-" + std::to_string(ended_process()) + "-Abc123");
  const auto of_this_process = temporary / ("zuna-dashboard-" + std::to_string(::getpid()) + "-Abc123");
  for (const auto& folder : {left_behind, of_this_process}) {
    fs::create_directories(folder);
    std::ofstream(folder / "server.sock") << "x";
  }
  const PrivateFolder folder;
  EXPECT_FALSE(fs::exists(left_behind));
  EXPECT_TRUE(fs::exists(of_this_process / "server.sock"));
  // This folder was made by hand and rightly survived, so no PrivateFolder object removes it.
  fs::remove_all(of_this_process);
}

}  // namespace
}  // namespace zuna::dashboard
