// The single-instance name "QXLaunchLD" across processes: while one process holds it, the
// interactive discovery of another returns 0 at once; once it is released, the next call gets
// through to the dialog.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interface/entry_points.h"
#include "platform/named_event.h"
#include "platform/platform_test_support.h"
#include "printscout/printscout.h"

namespace ps {
namespace {

int g_dialogRuns = 0;
int g_blockingPipe[2] = {-1, -1};

DiscoveryDialogOutcome CountingStep(int) {
  ++g_dialogRuns;
  return DiscoveryDialogOutcome::kConfirmed;
}

// Tells the test the dialog is up, then stays "open" until the test writes a byte.
DiscoveryDialogOutcome BlockingStep(int) {
  const char up = 'u';
  if (write(g_blockingPipe[1], &up, 1) != 1) return DiscoveryDialogOutcome::kNotShown;
  char done;
  return read(g_blockingPipe[0], &done, 1) == 1 ? DiscoveryDialogOutcome::kConfirmed
                                                : DiscoveryDialogOutcome::kNotShown;
}

// Runs body in a child process and returns its exit status (-1 when it did not exit).
template <typename Body>
pid_t Spawn(Body body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class SingleInstance : public platform::testing::PlatformTest {
 protected:
  void SetUp() override { g_dialogRuns = 0; }
  void TearDown() override { SetDiscoveryDialogStepForTesting(nullptr); }
};

TEST_F(SingleInstance, AnotherProcessHoldingTheNameRefusesTheDialogUntilItLetsGo) {
  SetDiscoveryDialogStepForTesting(&CountingStep);
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = Spawn([&] {
    platform::NamedEvent event;
    if (event.Create(kDiscoverySingleInstanceEventName) !=
        platform::NamedEvent::CreateResult::Created) {
      return 1;
    }
    const char ready = 'r';
    if (write(held[1], &ready, 1) != 1) return 2;
    char go;
    return read(release[0], &go, 1) == 1 ? 0 : 3;  // holds the name until told
  });
  ASSERT_GT(holder, 0);
  char ready;
  ASSERT_EQ(read(held[0], &ready, 1), 1);

  EXPECT_EQ(DoNetworkDiscovery(5, 0), 0);
  EXPECT_EQ(g_dialogRuns, 0);

  const char go = 'g';
  ASSERT_EQ(write(release[1], &go, 1), 1);
  EXPECT_EQ(Wait(holder), 0);
  EXPECT_EQ(DoNetworkDiscovery(5, 0), 1);
  EXPECT_EQ(g_dialogRuns, 1);
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
}

TEST_F(SingleInstance, OpenDialogRefusesADiscoveryInAnotherProcess) {
  ASSERT_EQ(pipe(g_blockingPipe), 0);
  int toDialog[2];
  ASSERT_EQ(pipe(toDialog), 0);
  // The child plays the program whose dialog is open; the parent tries a second discovery.
  const pid_t dialog = Spawn([&] {
    g_blockingPipe[0] = toDialog[0];
    SetDiscoveryDialogStepForTesting(&BlockingStep);
    return DoNetworkDiscovery(12, 0) == 1 ? 0 : 1;
  });
  ASSERT_GT(dialog, 0);
  char up;
  ASSERT_EQ(read(g_blockingPipe[0], &up, 1), 1);  // the child's dialog is open

  SetDiscoveryDialogStepForTesting(&CountingStep);
  EXPECT_EQ(DoNetworkDiscovery(5, 1), 0);
  EXPECT_EQ(g_dialogRuns, 0);

  const char done = 'd';
  ASSERT_EQ(write(toDialog[1], &done, 1), 1);  // the child's dialog closes
  EXPECT_EQ(Wait(dialog), 0);
  EXPECT_EQ(DoNetworkDiscovery(5, 1), 1);
  EXPECT_EQ(g_dialogRuns, 1);
  for (int fd : {g_blockingPipe[0], g_blockingPipe[1], toDialog[0], toDialog[1]}) close(fd);
}

TEST_F(SingleInstance, NameOfADeadHolderIsFree) {
  SetDiscoveryDialogStepForTesting(&CountingStep);
  const pid_t holder = Spawn([] {
    platform::NamedEvent event;
    event.Create(kDiscoverySingleInstanceEventName);
    _exit(0);  // dies holding it
    return 0;
  });
  ASSERT_EQ(Wait(holder), 0);
  EXPECT_EQ(DoNetworkDiscovery(5, 0), 1);
  EXPECT_EQ(g_dialogRuns, 1);
}

}  // namespace
}  // namespace ps
