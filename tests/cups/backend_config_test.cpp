// The backend's configuration: keys, bad lines, and which files it refuses.
#include "backend_config.h"
#include "backend_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace ps::cups {
namespace {

// Tests the backend's decisions on plain values, with no file opened. Configuration text goes
// through ParseBackendConfig, which returns the settings together with a list of problems; made-up
// stat results go through the two refusal functions, where an empty string means accepted; and
// folder names go through BackendPathsBeside.
TEST(BackendConfig, DefaultsWithoutKeys) {
  const ParsedConfig parsed = ParseBackendConfig("# nothing\n\n");
  EXPECT_TRUE(parsed.problems.empty());
  EXPECT_FALSE(parsed.config.callerCode);
  EXPECT_EQ(parsed.config.versionMode, 13);
  EXPECT_EQ(parsed.config.waitSeconds, 3);
  EXPECT_TRUE(parsed.config.idFile.empty());
  EXPECT_TRUE(parsed.config.ranges.empty());
}

TEST(BackendConfig, EveryKey) {
  // The text mixes a CRLF ending, a leading blank, keys with and without blanks around "=", and a
  // last line without a line break.
  const ParsedConfig parsed = ParseBackendConfig(
      "caller = 127\r\n snmp=3\nid-file = /etc/printscout/cups.id\n"
      "range = 203.0.113.1-203.0.113.50\nrange=2001:db8:99::1-2001:db8:99::ff\nwait = 5");
  EXPECT_TRUE(parsed.problems.empty());
  EXPECT_EQ(parsed.config.callerCode, 127);
  EXPECT_EQ(parsed.config.versionMode, 3);
  EXPECT_EQ(parsed.config.idFile, "/etc/printscout/cups.id");
  // A repeated range key adds to the list in file order; it does not replace the earlier one.
  EXPECT_EQ(parsed.config.ranges, (std::vector<std::string>{"203.0.113.1-203.0.113.50",
                                                            "2001:db8:99::1-2001:db8:99::ff"}));
  EXPECT_EQ(parsed.config.waitSeconds, 5);
}

TEST(BackendConfig, BadLinesAreNamedAndSkipped) {
  const ParsedConfig parsed = ParseBackendConfig(
      "wait = 0\nwait = 11\nwait = 4x\nsnmp = 2\ncaller = -1\nid-file = relative\n"
      "colour = \x1b[31mred\njust text\nrange =\nwait = 4\n");
  // The tenth line is good and still counts after nine bad ones, among them 0 and 11, just outside
  // the limits of wait.
  EXPECT_EQ(parsed.config.waitSeconds, 4);
  EXPECT_EQ(parsed.config.versionMode, 13);
  EXPECT_FALSE(parsed.config.callerCode);
  ASSERT_EQ(parsed.problems.size(), 9U);
  EXPECT_EQ(parsed.problems[0], "line 1: wait must be 1 to 10 seconds");
  EXPECT_EQ(parsed.problems[6], "line 7: unknown key \"colour\"");
  EXPECT_EQ(parsed.problems[7], "line 8: not a \"key = value\" line");
  // An escape sequence in a key never reaches the terminal.
  const ParsedConfig escape = ParseBackendConfig("\x1b[2J = 1\n");
  ASSERT_EQ(escape.problems.size(), 1U);
  EXPECT_EQ(escape.problems[0].find('\x1b'), std::string::npos);
}

// Fields not set here are zero, so a case depends on mode, owner and group alone.
struct stat Status(mode_t mode, uid_t uid, gid_t gid) {
  struct stat s {};
  s.st_mode = mode;
  s.st_uid = uid;
  s.st_gid = gid;
  return s;
}

TEST(BackendConfig, ConfigFileMustBeRoots) {
  EXPECT_EQ(ConfigFileRefusal(Status(S_IFREG | 0644, 0, 0)), "");
  // A foreign group does no harm while the group cannot write.
  EXPECT_EQ(ConfigFileRefusal(Status(S_IFREG | 0600, 0, 7)), "");
  EXPECT_NE(ConfigFileRefusal(Status(S_IFREG | 0644, 1000, 0)), "");
  EXPECT_NE(ConfigFileRefusal(Status(S_IFREG | 0664, 0, 0)), "");
  EXPECT_NE(ConfigFileRefusal(Status(S_IFREG | 0646, 0, 0)), "");
  EXPECT_NE(ConfigFileRefusal(Status(S_IFDIR | 0755, 0, 0)), "");
}

TEST(BackendConfig, IdFileReadableByRootAndLpOnly) {
  constexpr gid_t kLp = 7;
  struct Case {
    mode_t mode;
    uid_t uid;
    gid_t gid;
    bool allowed;
  };
  // The group matters only when the mode gives it access: group 100 passes with 0600 and fails
  // with 0640. Group write and access for others fail even with the right owner and group.
  const Case cases[] = {
      {S_IFREG | 0640, 0, kLp, true},     {S_IFREG | 0600, 0, 0, true},
      {S_IFREG | 0640, 0, 0, true},       {S_IFREG | 0600, 0, 100, true},
      {S_IFREG | 0644, 0, kLp, false},    {S_IFREG | 0642, 0, kLp, false},
      {S_IFREG | 0660, 0, kLp, false},    {S_IFREG | 0640, 0, 100, false},
      {S_IFREG | 0640, 1000, kLp, false}, {S_IFDIR | 0750, 0, kLp, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdFileRefusal(Status(c.mode, c.uid, c.gid), kLp).empty(), c.allowed)
        << std::oct << c.mode << " uid " << c.uid << " gid " << c.gid;
  }
}

TEST(BackendPaths, FollowTheBackendsPlace) {
  struct Case {
    const char* folder;
    const char* config;
    const char* home;
  };
  // For /usr the files lie in /etc and /var; another prefix such as /opt/ps keeps them below
  // itself. A folder that does not end in lib/cups/backend gives two empty paths.
  const Case cases[] = {
      {"/usr/lib/cups/backend", "/etc/printscout/cups.conf", "/var/lib/printscout/cups"},
      {"/opt/ps/lib/cups/backend/", "/opt/ps/etc/printscout/cups.conf",
       "/opt/ps/var/lib/printscout/cups"},
      {"/work/build/default/cups", "", ""},
      {"/usr/lib/x86_64-linux-gnu/cups/backend", "", ""},
  };
  for (const Case& c : cases) {
    const BackendPaths paths = BackendPathsBeside(c.folder);
    EXPECT_EQ(paths.config.string(), c.config) << c.folder;
    EXPECT_EQ(paths.home.string(), c.home) << c.folder;
  }
}

}  // namespace
}  // namespace ps::cups
