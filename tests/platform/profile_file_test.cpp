// Profile (INI) files: the Win32 read semantics, list forms and their truncation, edits
// that keep the rest of the file, safe rewrites and concurrent writers.
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"

namespace ps::platform {
namespace {

using testing::PlatformTest;
using testing::ReadFile;
using testing::StartChild;
using testing::WaitChild;
using testing::WriteFile;

// Runs the Win32-style profile calls on a settings.ini in the test's own temporary folder and
// checks both what they return and what bytes they leave on disk. Read, List and Write wrap the
// calls for that one file. The tests plant a file with WriteFile or build it with Write, then look
// at it through the same calls or raw through ReadFile. Two tests fork children, which report by
// exit status, and check the file after waiting for them.
class ProfileFileTest : public PlatformTest {
 protected:
  std::string File() const { return (Temp() / "settings.ini").string(); }

  std::string Read(const char* section, const char* key, const char* fallback = "dflt",
                   DWORD size = 256) {
    // The call is told only size, so the extra last byte must still hold 0x7f afterwards.
    std::vector<char> buffer(size + 1, '\x7f');
    DWORD length =
        GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, File().c_str());
    EXPECT_EQ(buffer[size], '\x7f') << "nothing past the buffer";
    // The text is cut by the returned length, not at the first NUL, so a wrong length fails the
    // comparison even when the buffer is right.
    return std::string(buffer.data(), length);
  }

  // A list in the Win32 form turned into its names (and the returned length).
  std::pair<std::vector<std::string>, DWORD> List(const char* section, DWORD size = 256) {
    std::vector<char> buffer(size + 1, '\x7f');
    DWORD length =
        section == nullptr
            ? GetPrivateProfileSectionNamesA(buffer.data(), size, File().c_str())
            : GetPrivateProfileStringA(section, nullptr, "x", buffer.data(), size, File().c_str());
    EXPECT_EQ(buffer[size], '\x7f');
    std::vector<std::string> names;
    // Each name ends in a NUL and an empty name ends the list, so an empty result has to start
    // with a NUL or this walk would run into the filler bytes.
    for (const char* at = buffer.data(); *at; at += std::strlen(at) + 1) names.emplace_back(at);
    return {names, length};
  }

  BOOL Write(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, File().c_str());
  }
};

TEST_F(ProfileFileTest, ReadingFollowsTheWin32Rules) {
  WriteFile(File(),
            "; a comment\n"
            "  [SNMP]  \n"
            "SNMPVersion=3\n"
            "  IDFilePath  =  /home/u/a b.id  \n"
            "Quoted=\"  spaced  \"\n"
            "Single='x'\n"
            "Lonely\"=\"quote\n"
            "NoEquals\n"
            "Empty=\n"
            "snmpversion=13\n"
            "[ Other ]\n"
            "SNMPVersion=1\n"
            "[snmp]\n"
            "Later=hidden\n");
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    DWORD size;
    std::string expected;
  };
  // A size counts the closing NUL: 5 leaves room for the four characters of /hom, and 1 for none.
  // A matched pair of quotes is taken off and the blanks inside it stay, while a lone quote is
  // part of the value. "Empty=" gives an empty text, but NoEquals gives the fallback, as a missing
  // key does.
  const std::vector<Case> cases = {
      {"SNMP", "SNMPVersion", "d", 256, "3"},
      {"snmp", "snmpVERSION", "d", 256, "3"},  // first key of a name counts
      {"SNMP", "IDFilePath", "d", 256, "/home/u/a b.id"},
      {"SNMP", "Quoted", "d", 256, "  spaced  "},
      {"SNMP", "Single", "d", 256, "x"},
      {"SNMP", "Lonely\"", "d", 256, "\"quote"},
      {"SNMP", "NoEquals", "d", 256, "d"},
      {"SNMP", "Empty", "d", 256, ""},
      {"SNMP", "Missing", "fallback", 256, "fallback"},
      {"SNMP", "Missing", "trailing  \t", 256, "trailing"},
      {"SNMP", "Missing", nullptr, 256, ""},
      {"Other", "SNMPVersion", "d", 256, "1"},
      {"SNMP", "Later", "d", 256, "d"},  // a second section of the same name is not read
      {"Nowhere", "SNMPVersion", "d", 256, "d"},
      {"SNMP", "IDFilePath", "d", 5, "/hom"},
      {"SNMP", "IDFilePath", "d", 1, ""},
      {"SNMP", "Missing", "fallback", 4, "fal"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.section, c.key, c.fallback, c.size), c.expected)
        << c.section << "/" << c.key << " size " << c.size;
  }
  EXPECT_EQ(GetPrivateProfileStringA("SNMP", "SNMPVersion", "", nullptr, 10, File().c_str()), 0u);
}

TEST_F(ProfileFileTest, AMissingFileReadsAsEmpty) {
  EXPECT_EQ(Read("SNMP", "SNMPVersion", "none"), "none");
  EXPECT_EQ(List(nullptr).first, std::vector<std::string>{});
  EXPECT_EQ(List("SNMP").second, 0u);
}

TEST_F(ProfileFileTest, ListsHaveTheWin32FormAndCutSafely) {
  WriteFile(File(), "[One]\na=1\nbb=2\n[Two]\n[Three]\nccc=3\n");
  // The length counts the NUL after each name but not the one that ends the list: 4 + 4 + 6 = 14.
  EXPECT_EQ(List(nullptr),
            (std::pair<std::vector<std::string>, DWORD>{{"One", "Two", "Three"}, 14}));
  EXPECT_EQ(List("one"), (std::pair<std::vector<std::string>, DWORD>{{"a", "bb"}, 5}));
  EXPECT_EQ(List("Two").second, 0u);
  // Too small: the last name that fits is cut and two NULs end the buffer; nSize - 2 back.
  EXPECT_EQ(List(nullptr, 10), (std::pair<std::vector<std::string>, DWORD>{{"One", "Two"}, 8}));
  // Of 9 bytes, 7 are left for text, which holds One, its NUL and Two. With 7 bytes only 5 are
  // left, and Two shrinks to T.
  EXPECT_EQ(List(nullptr, 9), (std::pair<std::vector<std::string>, DWORD>{{"One", "Two"}, 7}));
  EXPECT_EQ(List(nullptr, 7), (std::pair<std::vector<std::string>, DWORD>{{"One", "T"}, 5}));
  EXPECT_EQ(List("One", 4), (std::pair<std::vector<std::string>, DWORD>{{"a"}, 2}));
  // At 2 only the two NULs fit. At 1, nSize - 2 would wrap round in an unsigned DWORD, so that
  // size needs its own check.
  EXPECT_EQ(List(nullptr, 2).second, 0u);
  EXPECT_EQ(List(nullptr, 1).second, 0u);
  // A null section asks GetPrivateProfileStringA for the section list.
  char buffer[64];
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, File().c_str()),
            14u);
}

TEST_F(ProfileFileTest, WritesCreateEditAndDelete) {
  ASSERT_TRUE(Write("SNMP", "SNMPVersion", "3"));
  struct stat info {};
  ASSERT_EQ(stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new file is the user's own";
  ASSERT_TRUE(Write("SNMP", "IDFilePath", "/p/a.id"));
  ASSERT_TRUE(Write("Other", "k", "v"));
  // A new key goes to the end of its section, and a new section is set off by a blank line.
  EXPECT_EQ(ReadFile(File()), "[SNMP]\nSNMPVersion=3\nIDFilePath=/p/a.id\n\n[Other]\nk=v\n");
  ASSERT_TRUE(Write("snmp", "snmpversion", "13"));
  EXPECT_EQ(Read("SNMP", "SNMPVersion"), "13");
  EXPECT_EQ(ReadFile(File()), "[SNMP]\nSNMPVersion=13\nIDFilePath=/p/a.id\n\n[Other]\nk=v\n")
      << "the key keeps its spelling";
  ASSERT_TRUE(Write("SNMP", "IDFilePath", nullptr));
  EXPECT_EQ(Read("SNMP", "IDFilePath"), "dflt");
  ASSERT_TRUE(Write("SNMP", nullptr, nullptr));
  EXPECT_EQ(ReadFile(File()), "[Other]\nk=v\n");
  EXPECT_TRUE(Write("Gone", "k", nullptr)) << "deleting what is not there succeeds";
  EXPECT_TRUE(Write("Gone", nullptr, nullptr));
  EXPECT_FALSE(Write(nullptr, "k", "v"));
}

TEST_F(ProfileFileTest, EditsKeepTheRestOfTheFile) {
  // A byte order mark, CRLF line ends, comments and a line that is neither key nor section: an
  // edit must carry them over byte for byte.
  const std::string original =
      "\xEF\xBB\xBF; settings\r\n[SNMP]\r\n; the version\r\nSNMPVersion = 1\r\n\r\n"
      "garbage line ]\r\n[Other]\r\nx=y\r\n";
  WriteFile(File(), original);
  chmod(File().c_str(), 0640);
  // The new key goes in after the garbage line, just before [Other], and takes the CRLF line end
  // of the file.
  ASSERT_TRUE(Write("SNMP", "IDFilePath", "/a.id"));
  ASSERT_TRUE(Write("SNMP", "SNMPVersion", "3"));
  EXPECT_EQ(ReadFile(File()),
            "\xEF\xBB\xBF; settings\r\n[SNMP]\r\n; the version\r\nSNMPVersion=3\r\n\r\n"
            "garbage line ]\r\nIDFilePath=/a.id\r\n[Other]\r\nx=y\r\n");
  struct stat info {};
  ASSERT_EQ(stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "a rewrite keeps the file's mode";
  // No temporary file is left beside it.
  int files = 0;
  // The fixture's run folder is in here too, so only regular files are counted.
  for (const auto& entry : std::filesystem::directory_iterator(Temp()))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A section rewritten whole leaves the same file as deleting it and writing its keys one by
// one, and a refused key leaves the file as it was (the old section included).
TEST_F(ProfileFileTest, RewritingASectionEqualsDeleteThenWritesInOneStep) {
  const std::string original = "[SNMP]\nSNMPVersion=1\nStray=x\n[Other]\nA=b\n";
  const std::vector<std::pair<std::string, std::string>> values = {
      {"SNMPVersion", "3"}, {"IDFilePath", "/w.id"}, {"LastSelectedIDFilePath", ""}};
  WriteFile(File(), original);
  ASSERT_TRUE(WritePrivateProfileStringA("SNMP", nullptr, nullptr, File().c_str()));
  for (const auto& [key, value] : values) ASSERT_TRUE(Write("SNMP", key.c_str(), value.c_str()));
  const std::string stepByStep = ReadFile(File());

  WriteFile(File(), original);
  ASSERT_TRUE(RewritePrivateProfileSection("SNMP", values, File().c_str()));
  EXPECT_EQ(ReadFile(File()), stepByStep);

  WriteFile(File(), original);
  // The first pair is fine and the second holds a line break, so a call that wrote pair by pair
  // would already have changed the file when it failed.
  EXPECT_FALSE(RewritePrivateProfileSection("SNMP", {{"SNMPVersion", "3"}, {"IDFilePath", "a\nb"}},
                                            File().c_str()));
  EXPECT_EQ(ReadFile(File()), original);
}

// Texts that would not read back as written (or would add lines) are refused unchanged.
TEST_F(ProfileFileTest, WritesThatWouldChangeTheFilesStructureAreRefused) {
  ASSERT_TRUE(Write("SNMP", "SNMPVersion", "1"));
  const std::string before = ReadFile(File());
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Written as it stands, the first value would become three lines and open a section [Evil]. A
  // key with an equals sign would be split too early, and one that starts with [ or ; would read
  // as a section or a comment.
  const std::vector<Case> cases = {
      {"SNMP", "IDFilePath", "a\n[Evil]\nx=1"},
      {"SNMP", "IDFilePath", "a\rb"},
      {"SNMP", "Key=Value", "x"},
      {"SNMP", "[Section", "x"},
      {"SNMP", ";comment", "x"},
      {"SNMP", " padded", "x"},
      {"SNMP", "", "x"},
      {"Bad]", "k", "x"},
      {"Two\nLines", "k", "x"},
      {"", "k", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Write(c.section, c.key, c.value)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ReadFile(File()), before);
}

TEST_F(ProfileFileTest, ABareFileNameLivesInTheConfigurationFolder) {
  // The fixture sets the variable for the home folder but makes only run, so the write has to
  // create the folder as well.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "bare.ini"));
  EXPECT_EQ(ReadFile(Home() / "bare.ini"), "[S]\nk=v\n");
}

TEST_F(ProfileFileTest, ASymbolicLinkIsFollowedAndKept) {
  const auto target = Temp() / "target.ini";
  WriteFile(target, "[S]\nk=1\n");
  std::filesystem::create_symlink(target, File());
  // Putting a new file at the link's own path would turn the link into a plain file and leave the
  // target at 1.
  ASSERT_TRUE(Write("S", "k", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(File()));
  EXPECT_EQ(ReadFile(target), "[S]\nk=2\n");
}

TEST_F(ProfileFileTest, AFileThatCannotBeRewrittenIsLeftAsItIs) {
  const auto folder = Temp() / "ro";
  std::filesystem::create_directories(folder);
  const auto file = folder / "s.ini";
  WriteFile(file, "[S]\nk=1\n");
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  // mkdtemp makes the folder for its owner alone, and another user must pass through it to reach
  // ro.
  ASSERT_EQ(chmod(Temp().c_str(), 0755), 0);
  pid_t child = StartChild([&] {
    // Root is not held back by the folder's mode, so a root run gives up its rights first. That
    // happens in the child because the test process could not take them back.
    if (geteuid() == 0 && setuid(65534) != 0) return 10;
    return WritePrivateProfileStringA("S", "k", "2", file.c_str()) == FALSE ? 0 : 11;
  });
  EXPECT_EQ(WaitChild(child), 0);
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadFile(file), "[S]\nk=1\n");
}

// Two processes add keys to one file at once; the lock keeps every key.
TEST_F(ProfileFileTest, ConcurrentWritersLoseNothing) {
  constexpr int kKeys = 60;
  auto writer = [&](int id) {
    return StartChild([&, id] {
      for (int i = 0; i < kKeys; ++i) {
        // The id in the name keeps the keys of the two writers apart, so a missing key means a
        // lost update and not an overwritten one.
        std::string key = "w" + std::to_string(id) + "_" + std::to_string(i);
        if (!Write("Shared", key.c_str(), key.c_str())) return 40;
      }
      return 0;
    });
  };
  pid_t a = writer(1), b = writer(2);
  EXPECT_EQ(WaitChild(a), 0);
  EXPECT_EQ(WaitChild(b), 0);
  // The 120 names take 700 bytes with their NULs, more than the default size of 256 would hold.
  EXPECT_EQ(List("Shared", 65536).first.size(), 2u * kKeys);
}

}  // namespace
}  // namespace ps::platform
