// Named events: one holder per name, across processes, released on close and on death;
// Exists() only looks.
#include "platform/named_event.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/platform_test_support.h"

namespace ps::platform {
namespace {

using testing::PlatformTest;
using testing::StartChild;
using testing::WaitChild;
using Result = NamedEvent::CreateResult;

// Checks who may hold a name and when it becomes free again. Create takes the name for one object,
// and Close, destruction or the end of the process gives it back. The holds are backed by a
// private folder, under the test's own run folder or, without XDG_RUNTIME_DIR, under /tmp. The
// tests with a second process use pipes to order the steps, so no check depends on timing.
class NamedEventTest : public PlatformTest {};

TEST_F(NamedEventTest, OneHolderPerNameInOneProcess) {
  NamedEvent first, second;
  EXPECT_FALSE(NamedEvent::Exists("QXLaunchLD"));
  EXPECT_EQ(first.Create("QXLaunchLD"), Result::Created);
  EXPECT_TRUE(first.IsHeld());
  EXPECT_TRUE(NamedEvent::Exists("QXLaunchLD"));
  EXPECT_EQ(second.Create("QXLaunchLD"), Result::AlreadyExists);
  EXPECT_FALSE(second.IsHeld());
  EXPECT_FALSE(NamedEvent::Exists("qxlaunchld")) << "names are case-sensitive";
  // A refused Create leaves the object usable for another name.
  EXPECT_EQ(second.Create("QXLaunchND"), Result::Created);
  first.Close();
  EXPECT_FALSE(NamedEvent::Exists("QXLaunchLD"));
  EXPECT_EQ(first.Create("QXLaunchLD"), Result::Created);
  // The move hands over the hold itself: the source is left empty while the name stays taken.
  NamedEvent moved(std::move(first));
  EXPECT_FALSE(first.IsHeld());
  EXPECT_TRUE(NamedEvent::Exists("QXLaunchLD"));
  { NamedEvent gone(std::move(moved)); }
  EXPECT_FALSE(NamedEvent::Exists("QXLaunchLD")) << "destroying the holder releases the name";
}

TEST_F(NamedEventTest, OddNamesStayInsideTheEventFolder) {
  for (const char* name : {"Local\\QXLaunchLD", "../../escape", "/abs/path", ".hidden", "a b%c"}) {
    NamedEvent event;
    EXPECT_EQ(event.Create(name), Result::Created) << name;
    EXPECT_TRUE(NamedEvent::Exists(name)) << name;
  }
  NamedEvent empty;
  EXPECT_EQ(empty.Create(""), Result::Failed);
  // Taken literally, "../../escape" would climb from run/printscout up to Temp() and put its file
  // here.
  EXPECT_FALSE(std::filesystem::exists(Temp() / "escape.event"));
  for (const auto& entry : std::filesystem::directory_iterator(Temp() / "run" / "printscout")) {
    EXPECT_EQ(entry.path().parent_path(), Temp() / "run" / "printscout");
  }
  struct stat info {};
  ASSERT_EQ(stat((Temp() / "run" / "printscout").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A holder in another process is seen, and its name becomes free when it exits or dies.
TEST_F(NamedEventTest, AHolderInAnotherProcessIsSeenUntilItEnds) {
  for (bool killed : {false, true}) {
    // The child reports on ready once it has tried the name, then waits on finish.
    int ready[2], finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    pid_t child = StartChild([&] {
      NamedEvent event;
      char byte = event.Create("QXLaunchLD") == Result::Created ? 'y' : 'n';
      if (write(ready[1], &byte, 1) != 1) return 1;
      read(finish[0], &byte, 1);  // hold until told, or killed
      return 0;
    });
    char byte = 0;
    // Blocks until the child has tried Create, so the checks below cannot run too early.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    EXPECT_TRUE(NamedEvent::Exists("QXLaunchLD"));
    NamedEvent mine;
    EXPECT_EQ(mine.Create("QXLaunchLD"), Result::AlreadyExists);
    EXPECT_TRUE(NamedEvent::Exists("QXLaunchLD")) << "looking took nothing from the holder";
    if (killed) {
      // kill only sends the signal; waitpid makes sure the process is gone before the name is
      // looked up.
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    } else {
      ASSERT_EQ(write(finish[1], "x", 1), 1);
      EXPECT_EQ(WaitChild(child), 0);
    }
    EXPECT_FALSE(NamedEvent::Exists("QXLaunchLD")) << (killed ? "killed" : "exited");
    // The object refused above can now take the name; it gives it back at the end of the round, so
    // the second round starts free.
    EXPECT_EQ(mine.Create("QXLaunchLD"), Result::Created);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
  }
}

// Another process keeps asking Exists() while this one creates and closes the name: the
// looking never makes a create fail, and never takes a held name away.
TEST_F(NamedEventTest, LookingNeverDisturbsCreating) {
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  pid_t looker = StartChild([&] {
    // With its own copy of the write end open, the looker would never see the pipe close.
    close(stop[1]);
    // A read now gives -1 while the pipe is open and empty, which keeps the loop looking, and 0
    // once the parent closes its end.
    fcntl(stop[0], F_SETFL, O_NONBLOCK);
    char byte;
    while (read(stop[0], &byte, 1) < 0) NamedEvent::Exists("Busy");
    return 0;
  });
  close(stop[0]);
  int failures = 0;
  for (int i = 0; i < 300; ++i) {
    NamedEvent event;
    // Failures are counted, not asserted, so the loop always reaches the close that stops the
    // looker. Both objects go at the end of a round, which frees the name for the next.
    if (event.Create("Busy") != Result::Created) ++failures;
    NamedEvent rival;
    if (rival.Create("Busy") != Result::AlreadyExists) ++failures;
  }
  // This is the stop signal, so it must come before the wait.
  close(stop[1]);
  EXPECT_EQ(WaitChild(looker), 0);
  EXPECT_EQ(failures, 0);
}

TEST_F(NamedEventTest, WithoutARuntimeFolderAPrivateTmpFolderIsUsed) {
  testing::ScopedEnv no_runtime("XDG_RUNTIME_DIR", std::nullopt);
  const auto folder = std::filesystem::path("/tmp/printscout-" + std::to_string(getuid()));
  // Noted before Create, which makes the folder when it is missing.
  const bool existed = std::filesystem::exists(folder);
  {
    NamedEvent event;
    ASSERT_EQ(event.Create("ps-platform-test-fallback"), Result::Created);
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a folder would fail the check.
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(NamedEvent::Exists("ps-platform-test-fallback"));
  }
  std::error_code error;
  std::filesystem::remove(folder / "ps-platform-test-fallback.event", error);
  if (!existed) std::filesystem::remove(folder, error);  // only when empty: others may share it
}

}  // namespace
}  // namespace ps::platform
