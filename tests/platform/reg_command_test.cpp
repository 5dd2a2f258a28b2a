// `printscout reg`: the tool run as a program against a temporary store, its output, its
// JSON export and its one-line errors.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "platform/registry.h"

// Runs the printscout program as a child process and checks its exit status, its output and its
// error lines. Tool starts it with the test process's environment, reached through this variable,
// so the program works on the store in the fixture's temporary home folder. Drain empties the two
// pipes before the child is awaited, and the outcome comes back as a ToolRun. Several tests also
// reach the store past the program, through the registry calls, SQLite or the plain file, to plant
// data or to see what was really stored.
extern char** environ;

namespace ps::platform {
namespace {

using testing::PlatformTest;

// The status stays -1, which no exit status can be, when the program could not be started or did
// not exit normally.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads until the other end is closed or a read fails, then closes fd itself, so the caller must
// not use it again. Appending by count keeps NUL bytes in the text.
std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  close(fd);
  return text;
}

// Runs the tool with the arguments; the environment (and so the store) is the test's.
ToolRun Tool(std::vector<std::string> args) {
  args.insert(args.begin(), PS_PRINTSCOUT);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the program is
  // started.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the write ends become stdout and stderr, and the read ends, which belong to the
  // parent, are closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Both write ends must be closed before Drain is called: while this process still holds one, the
  // read would never see the end of the data.
  close(out[1]);
  close(err[1]);
  ToolRun run;
  // stderr is small; read stdout first, then stderr.
  run.out = Drain(out[0]);
  run.err = Drain(err[0]);
  int status = 0;
  // Waiting comes after reading, because a child with more output than the pipe holds would block
  // on its write and never exit. posix_spawn returns an error number, and only 0 means that pid is
  // a child to wait for.
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  return run;
}

class RegCommandTest : public PlatformTest {};

TEST_F(RegCommandTest, SetThenQueryTextsAndNumbers) {
  EXPECT_EQ(Tool({"reg", "set", "Software\\printscout\\Test", "Name", "--sz", "Laser 5"}).status,
            0);
  // Other letter case and the HKCU prefix below name the same key, so all four values end up
  // together. -1 is stored as 4294967295 and 0x10 as 16; the empty name is the default value.
  EXPECT_EQ(Tool({"reg", "set", "software\\PRINTSCOUT\\test", "Port", "--dword", "9100"}).status,
            0);
  EXPECT_EQ(Tool({"reg", "set", "HKCU\\Software\\printscout\\Test", "Neg", "--dword", "-1"}).status,
            0);
  EXPECT_EQ(Tool({"reg", "set", "Software\\printscout\\Test", "", "--dword", "0x10"}).status, 0);
  struct Case {
    const char* value;
    const char* shown;
  };
  for (const auto& c : std::vector<Case>{
           {"Name", "Laser 5\n"}, {"PORT", "9100\n"}, {"Neg", "4294967295\n"}, {"", "16\n"}}) {
    ToolRun run = Tool({"reg", "query", "Software\\printscout\\Test", c.value});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.shown) << c.value;
  }
  // Texts are stored as the settings store writes them: with the terminating NUL.
  UniqueHKEY key;
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\printscout\\Test", 0, KEY_READ, &raw),
            ERROR_SUCCESS);
  key.reset(raw);
  DWORD type = 0, size = 0;
  // A null buffer asks for type and size alone. Laser 5 has 7 characters, and its NUL makes 8.
  ASSERT_EQ(RegQueryValueExA(key.get(), "Name", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 8u);

  ToolRun listing = Tool({"reg", "query", "Software\\printscout\\Test"});
  EXPECT_EQ(listing.status, 0);
  // Neg was set after Port but comes before it: the listing goes by name, with the default value
  // first.
  EXPECT_EQ(listing.out,
            "HKEY_CURRENT_USER\\Software\\printscout\\Test\n"
            "    (Default)    REG_DWORD    16\n"
            "    Name    REG_SZ    Laser 5\n"
            "    Neg    REG_DWORD    4294967295\n"
            "    Port    REG_DWORD    9100\n");
  ToolRun parent = Tool({"reg", "query", "Software\\printscout"});
  EXPECT_EQ(parent.out,
            "HKEY_CURRENT_USER\\Software\\printscout\n"
            "HKEY_CURRENT_USER\\Software\\printscout\\Test\n");
}

// Stored device texts reach the terminal in their display form (8-bit CSI, controls, bidi
// overrides escaped), in a single value and in a key's listing; the export keeps them exact.
TEST_F(RegCommandTest, QueryEscapesWhatCouldDriveTheTerminal) {
  // The literal is split because a hex escape takes in all hex digits that follow, so 9b and the 2
  // after it would run together. The bytes are U+009B in UTF-8, an escape sequence ended by 07, a
  // line break, U+202E, and C0 9B, which is not valid UTF-8.
  const std::string hostile =
      "\xc2\x9b"
      "2J\x1b]0;t\x07\r\n\xe2\x80\xae"
      "x\xc0\x9b";
  // The two characters outside ASCII appear by code point, the control bytes and the invalid bytes
  // as two hex digits each. The line break is escaped as well, so the value stays on one line.
  const std::string shown = "\\u{009b}2J\\x1b]0;t\\x07\\x0d\\x0a\\u{202e}x\\xc0\\x9b";
  ASSERT_EQ(Tool({"reg", "set", "Software\\T", "Name", "--sz", hostile}).status, 0);
  // Names are escaped like values. This one starts with U+200B, which would not be seen on a
  // terminal.
  ASSERT_EQ(Tool({"reg", "set", "Software\\T", "\xe2\x80\x8bN", "--dword", "1"}).status, 0);
  EXPECT_EQ(Tool({"reg", "query", "Software\\T", "Name"}).out, shown + "\n");
  EXPECT_EQ(Tool({"reg", "query", "Software\\T"}).out,
            "HKEY_CURRENT_USER\\Software\\T\n"
            "    Name    REG_SZ    " +
                shown +
                "\n"
                "    \\u{200b}N    REG_DWORD    1\n");
  // The hex looked for below ends in 00, the NUL that --sz stored with the text.
  const ToolRun exported = Tool({"reg", "export", "Software\\T"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  // Not UTF-8 (the overlong CSI): the export gives the exact bytes as hex.
  EXPECT_NE(exported.out.find("\"hex\": \"c29b324a1b5d303b74070d0ae280ae78c09b00\""),
            std::string::npos)
      << exported.out;
}

TEST_F(RegCommandTest, ErrorsAreOneLineWithAFailingStatus) {
  ASSERT_EQ(Tool({"reg", "set", "Software\\X", "Name", "--sz", "v"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // 4294967296 is one more than 32 bits can hold, and 12abc starts like a number but does not end
  // like one. The empty value name shows as (Default) in its message. HKCU with no key after it
  // stands for the whole store, so delete refuses it.
  const std::vector<Case> cases = {
      {{"reg", "query", "Software\\Missing"}, "printscout: key not found: Software\\Missing\n"},
      {{"reg", "query", "Software\\X", "Nope"}, "printscout: value not found: Software\\X Nope\n"},
      {{"reg", "query", "Software\\X", ""}, "printscout: value not found: Software\\X (Default)\n"},
      {{"reg", "delete", "Software\\Missing"}, "printscout: key not found: Software\\Missing\n"},
      {{"reg", "delete", "Software\\X", "Nope"}, "printscout: value not found: Software\\X Nope\n"},
      {{"reg", "delete", "HKCU"}, "printscout: refusing to delete the whole store; name a key\n"},
      {{"reg", "set", "Software\\X", "N", "--dword", "4294967296"},
       "printscout: not a 32-bit number: 4294967296\n"},
      {{"reg", "set", "Software\\X", "N", "--dword", "12abc"},
       "printscout: not a 32-bit number: 12abc\n"},
      {{"reg", "set", "Software\\X", "N"},
       "printscout: reg set needs exactly one of --sz TEXT and --dword N\n"},
      {{"reg", "set", "\\Software", "N", "--sz", "v"}, "printscout: bad key path: \\Software\n"},
      {{"reg", "export", "Software\\Missing"}, "printscout: key not found: Software\\Missing\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = Tool(c.args);
    EXPECT_NE(run.status, 0) << c.args[1];
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
  }
  ToolRun both = Tool({"reg", "set", "Software\\X", "N", "--sz", "a", "--dword", "1"});
  EXPECT_NE(both.status, 0);
  EXPECT_EQ(std::count(both.err.begin(), both.err.end(), '\n'), 1) << both.err;
  ToolRun unknown = Tool({"reg", "frobnicate"});
  EXPECT_NE(unknown.status, 0);
  EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1) << unknown.err;
}

TEST_F(RegCommandTest, DeleteRemovesAValueOrAWholeTree) {
  ASSERT_EQ(Tool({"reg", "set", "Software\\T\\A\\B", "v", "--dword", "1"}).status, 0);
  ASSERT_EQ(Tool({"reg", "set", "Software\\T", "keep", "--dword", "2"}).status, 0);
  EXPECT_EQ(Tool({"reg", "delete", "Software\\T", "KEEP"}).status, 0);
  EXPECT_NE(Tool({"reg", "query", "Software\\T", "keep"}).status, 0);
  EXPECT_EQ(Tool({"reg", "delete", "Software\\T\\A"}).status, 0);
  EXPECT_NE(Tool({"reg", "query", "Software\\T\\A\\B"}).status, 0);
  // Its value and its subkey are both gone by now; the empty key itself stays and can still be
  // queried.
  EXPECT_EQ(Tool({"reg", "query", "Software\\T"}).status, 0);
}

TEST_F(RegCommandTest, ExportGivesKeysValuesAndTypesAsJson) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\printscout\\Snmp", KEY_ALL_ACCESS, &key,
                            nullptr),
            ERROR_SUCCESS);
  UniqueHKEY owned(key);
  // Writes the bytes as given, while the program's --sz would add a NUL. The views with a count
  // keep the NULs inside them; a plain literal ends before its own.
  auto set = [&](const char* name, DWORD type, std::string_view data) {
    ASSERT_EQ(RegSetValueExA(key, name, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  };
  set("IDFilePath", REG_SZ, "/home/u/a.id");  // written without the NUL
  set("Name", REG_SZ, std::string_view("Laser\0", 6));
  set("SNMPVersion", REG_DWORD, std::string_view("\x03\0\0\0", 4));
  set("Blob", REG_BINARY, std::string_view("\x00\xff", 2));
  set("Latin1", REG_SZ, "caf\xe9");
  set("Control", REG_SZ, "a\x1b[2Jb");
  ASSERT_EQ(Tool({"reg", "set", "Software\\printscout\\Snmp\\Sub", "x", "--dword", "1"}).status, 0);

  ToolRun run = Tool({"reg", "export", "Software\\printscout"});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json tree = nlohmann::json::parse(run.out);
  EXPECT_EQ(tree["path"], "Software\\printscout");
  ASSERT_EQ(tree["keys"].size(), 1u);
  const auto& snmp = tree["keys"][0];
  EXPECT_EQ(snmp["path"], "Software\\printscout\\Snmp");
  // The terminated field tells whether the stored text ended in a NUL, which data leaves out.
  // Latin1 holds a lone E9, which is not valid UTF-8, so it is given as hex like the binary value.
  // Arrays compare in order, so the values must come sorted by name.
  const nlohmann::json expected = nlohmann::json::parse(R"([
    {"name": "Blob", "type": "REG_BINARY", "hex": "00ff"},
    {"name": "Control", "type": "REG_SZ", "data": "a\u001b[2Jb", "terminated": false},
    {"name": "IDFilePath", "type": "REG_SZ", "data": "/home/u/a.id", "terminated": false},
    {"name": "Latin1", "type": "REG_SZ", "hex": "636166e9"},
    {"name": "Name", "type": "REG_SZ", "data": "Laser", "terminated": true},
    {"name": "SNMPVersion", "type": "REG_DWORD", "data": 3}
  ])");
  EXPECT_EQ(snmp["values"], expected);
  EXPECT_EQ(snmp["keys"][0]["path"], "Software\\printscout\\Snmp\\Sub");
  EXPECT_EQ(snmp["keys"][0]["values"][0]["data"], 1);

  ToolRun whole = Tool({"reg", "export"});
  ASSERT_EQ(whole.status, 0);
  EXPECT_EQ(nlohmann::json::parse(whole.out)["keys"][0]["path"], "Software");

  // Control characters reach the terminal escaped.
  ToolRun shown = Tool({"reg", "query", "Software\\printscout\\Snmp", "Control"});
  EXPECT_EQ(shown.out, "a\\x1b[2Jb\n");
}

// A store row whose parent link loops back (an empty name under its own parent, an ancestor
// made a child of its descendant) and a key of the full 512 levels: the export ends, with
// every real key in it.
TEST_F(RegCommandTest, ExportEndsOnLoopingRowsAndDeepTrees) {
  std::string deep = "Software\\Deep";
  // Software and Deep are levels 1 and 2, so 510 more make 512.
  for (int level = 3; level <= 512; ++level) deep += "\\D";
  ASSERT_EQ(Tool({"reg", "set", deep, "v", "--dword", "1"}).status, 0);
  ASSERT_EQ(Tool({"reg", "set", "Software\\Loop\\Child", "v", "--dword", "2"}).status, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((Home() / "registry.sqlite3").c_str(), &db), SQLITE_OK);
  // The first statement adds a row with an empty name below Loop, and the second hangs Loop under
  // its own child. Loop and Child then lead to each other and no longer up to Software.
  ASSERT_EQ(sqlite3_exec(db, R"sql(
      INSERT INTO keys (parent_id, name, path, folded_path) SELECT id, '', path || '\',
          folded_path || '\' FROM keys WHERE folded_path = 'software\loop';
      UPDATE keys SET parent_id = (SELECT id FROM keys WHERE folded_path = 'software\loop\child')
          WHERE folded_path = 'software\loop';
  )sql",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const ToolRun exported = Tool({"reg", "export", "Software"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto json = nlohmann::json::parse(exported.out);
  ASSERT_EQ(json["keys"].size(), 1u) << "Loop hangs below its own child, so only Deep is listed";
  const nlohmann::json* node = &json["keys"][0];
  // The exported root is Software and node starts at Deep, so two levels are already counted.
  int levels = 2;
  while (!(*node)["keys"].empty()) {
    node = &(*node)["keys"][0];
    ++levels;
  }
  EXPECT_EQ(levels, 512);
  EXPECT_EQ((*node)["values"][0]["data"], 1);
  EXPECT_EQ(Tool({"reg", "export", "Software\\Loop"}).status, 0);
}

// The store's limits each have their own message; a name past them is a usage error.
TEST_F(RegCommandTest, LimitsAreReportedAsSuch) {
  // One level too many: 513 letters and 512 backslashes make 1025 characters, of which the message
  // shows the first 60.
  std::string deep = "A";
  for (int level = 2; level <= 513; ++level) deep += "\\A";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Each case is one past its limit. For the long key name the message quotes only that name, not
  // the path around it, and a query is refused just as a set is.
  const std::vector<Case> cases = {
      {{"reg", "set", deep, "v", "--dword", "1"},
       "printscout: key path deeper than 512 levels (513): " + deep.substr(0, 60) +
           "... (1025 characters)\n"},
      {{"reg", "query", "Software\\" + std::string(256, 'k')},
       "printscout: key name longer than 255 characters: " + std::string(60, 'k') +
           "... (256 characters)\n"},
      {{"reg", "set", "Software", std::string(16384, 'n'), "--dword", "1"},
       "printscout: value name longer than 16383 characters: " + std::string(60, 'n') +
           "... (16384 characters)\n"},
      {{"reg", "query", "Software", std::string(16384, 'n')},
       "printscout: value name longer than 16383 characters: " + std::string(60, 'n') +
           "... (16384 characters)\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 2) << c.args[1];
    EXPECT_EQ(run.err, c.error);
  }
  std::string most = "A";
  for (int level = 2; level <= 512; ++level) most += "\\A";
  EXPECT_EQ(Tool({"reg", "set", most, "v", "--dword", "1"}).status, 0);
}

// A configuration folder others may change is refused with the fix, as ssh does.
TEST_F(RegCommandTest, AFolderOthersMayChangeIsReportedWithTheFix) {
  // This run creates the folder and the store, so that the query below meets a good store in a
  // folder with the wrong mode.
  ASSERT_EQ(Tool({"reg", "set", "Software\\X", "v", "--dword", "1"}).status, 0);
  ASSERT_EQ(chmod(Home().c_str(), 0777), 0);
  const ToolRun run = Tool({"reg", "query", "Software\\X", "v"});
  chmod(Home().c_str(), 0700);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "printscout: the configuration folder is refused: the permissions 0777 of " +
                         Home().string() + " let others change it: run chmod go-w " +
                         Home().string() + "\n");
}

TEST_F(RegCommandTest, AStoreFileThatIsNotAStoreIsReportedAndKept) {
  // The fixture does not make the home folder, so it has to be created before the file can be
  // planted.
  std::filesystem::create_directories(Home());
  testing::WriteFile(Home() / "registry.sqlite3", "not a database at all");
  ToolRun run = Tool({"reg", "set", "Software\\X", "N", "--sz", "v"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "printscout: the store file is not a printscout store: " +
                         (Home() / "registry.sqlite3").string() + "\n");
  // The bytes must be unchanged: replacing the file with a new, empty store would destroy whatever
  // the user had there.
  EXPECT_EQ(testing::ReadFile(Home() / "registry.sqlite3"), "not a database at all");
}

// Every usage error of the tool exits with status 2 and one line on standard error. None of
// these command lines gets as far as the network.
TEST_F(RegCommandTest, UsageErrorsExitWithStatus2AndTheMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string named;  // a word the message names
  };
  // The first case passes no argument at all. The named text is only a part of the message, so the
  // rest of the wording is free; in the last case the mention of an option is enough.
  const std::vector<Case> cases = {
      {{}, "a command is required"},
      {{"frobnicate"}, "frobnicate"},
      {{"discover", "--caller", "abc"}, "--caller"},
      {{"discover", "--bogus"}, "--bogus"},
      {{"snmp-settings", "--caller", ""}, "--caller"},
      {{"snmp-settings", "--caller", "1x"}, "--caller"},
      {{"broadcast", "--ipv4", "--wait", "soon"}, "--wait"},
      {{"broadcast", "--ipv4", "--snmp", "2"}, "--snmp"},
      {{"broadcast"}, "--ipv4"},
      {{"get"}, "ADDRESS"},
      {{"reg"}, "subcommand"},
      {{"reg", "set", "Software\\X", "N"}, "--dword"},
      {{"reg", "set", "Software\\X", "N", "--dword", "12abc"}, "12abc"},
      {{"reg", "set", "Software\\X", "N", "--sz", "a", "--dword", "1"}, "--"},
  };
  for (const auto& c : cases) {
    std::string line;
    // The quotes make an empty argument visible in the failure text.
    for (const std::string& arg : c.args) line += " '" + arg + "'";
    ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, 2) << line << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line << ": " << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << line << ": " << run.err;
    EXPECT_TRUE(run.err.starts_with("printscout: ")) << line << ": " << run.err;
    EXPECT_EQ(run.out, "") << line;
  }
}

TEST_F(RegCommandTest, HelpAndVersion) {
  ToolRun version = Tool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("printscout ")) << version.out;
  // The first list names its type so that the bare lists after it can be converted to it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"reg", "--help"},
                                               {"reg", "set", "--help"},
                                               {"reg", "export", "--help"},
                                               {"--help"}}) {
    ToolRun help = Tool(args);
    EXPECT_EQ(help.status, 0) << args.back();
    EXPECT_NE(help.out.find("Usage"), std::string::npos) << help.out;
  }
  // Every command's help says how the tool ends.
  for (const char* command : {"reg", "broadcast", "get", "discover", "snmp-settings"}) {
    ToolRun help = Tool({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("Exit status"), std::string::npos) << command << ": " << help.out;
    EXPECT_NE(help.out.find("2  usage error"), std::string::npos) << command << ": " << help.out;
  }
  EXPECT_NE(Tool({"--help"}).out.find("2  usage error"), std::string::npos);
}

}  // namespace
}  // namespace ps::platform
