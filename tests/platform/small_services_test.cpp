// The small platform services: window messages, the OS version, the configuration folder,
// the message box service, the debug log and hexadecimal text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/config_folder.h"
#include "platform/debug_log.h"
#include "platform/hex_text.h"
#include "platform/message_box.h"
#include "platform/os_version.h"
#include "platform/own_files.h"
#include "platform/platform_test_support.h"
#include "platform/window_message.h"

namespace ps::platform {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// Registered ids lie in the Win32 range 0xC000 to 0xFFFF and 0 means failure, so the range checks
// also show that the call succeeded. An empty or null name gets 0.
TEST(WindowMessage, SameNameSameIdWhateverTheCase) {
  UINT exit_id = RegisterWindowMessageA("DocMon_Exit");
  EXPECT_GE(exit_id, 0xC000u);
  EXPECT_LE(exit_id, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageA("DOCMON_EXIT"), exit_id);
  UINT other = RegisterWindowMessageA("Another_Message");
  EXPECT_GE(other, 0xC000u);
  EXPECT_NE(other, exit_id);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

TEST(OsVersion, TenByDefaultAndOverriddenByTheEnvironment) {
  struct Case {
    std::optional<std::string> setting;
    DWORD major;
  };
  // The setting counts when the whole text is a number of zero or more: "0" gives 0, while "6x"
  // gives the default 10 and not 6. Empty, worded and negative settings fall back to 10 as well.
  const std::vector<Case> cases = {
      {std::nullopt, 10}, {"5", 5},     {"6", 6},   {"0", 0},
      {"", 10},           {"five", 10}, {"6x", 10}, {"-1", 10},
  };
  for (const auto& c : cases) {
    ScopedEnv major("PRINTSCOUT_OS_MAJOR", c.setting);
    OSVERSIONINFOA info{};
    // The caller must fill in the size before the call, as in Win32. The two calls after the loop
    // show that a size of 100 or a null pointer gives FALSE.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_EQ(GetVersionExA(&info), TRUE);
    EXPECT_EQ(info.dwMajorVersion, c.major) << c.setting.value_or("(unset)");
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  }
  OSVERSIONINFOA wrong{};
  wrong.dwOSVersionInfoSize = 100;
  EXPECT_EQ(GetVersionExA(&wrong), FALSE);
  EXPECT_EQ(GetVersionExA(nullptr), FALSE);
}

TEST(ConfigFolder, ChosenFromTheEnvironmentAndCreatedPrivate) {
  TempFolder temp;
  // HOME points into the temporary folder for the whole test, because the later steps fall back to
  // it and create folders there.
  ScopedEnv home("HOME", (temp.path() / "user").string());
  {
    ScopedEnv own("PRINTSCOUT_HOME", (temp.path() / "a" / "b").string());
    // The path has to be asked for before ConfigFolder() runs, since that call creates both
    // missing levels and the check that "a" does not exist would then fail.
    EXPECT_EQ(ConfigFolderPath(), temp.path() / "a" / "b");
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "a")) << "the path alone creates nothing";
    EXPECT_EQ(ConfigFolder(), temp.path() / "a" / "b");
    for (auto folder : {temp.path() / "a", temp.path() / "a" / "b"}) {
      struct stat info {};
      ASSERT_EQ(stat(folder.c_str(), &info), 0);
      // The mask drops the file type bits of st_mode and leaves the permissions. Both new levels
      // must be 0700, not just the last one.
      EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
  }
  ScopedEnv no_own("PRINTSCOUT_HOME", std::nullopt);
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", (temp.path() / "xdg").string());
    EXPECT_EQ(ConfigFolderPath(), temp.path() / "xdg" / "printscout");
  }
  {
    // A relative XDG_CONFIG_HOME is passed over, so the result comes from HOME, just as when the
    // variable is unset.
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/xdg");
    EXPECT_EQ(ConfigFolderPath(), temp.path() / "user" / ".config" / "printscout");
  }
  ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(ConfigFolder(), temp.path() / "user" / ".config" / "printscout");
  // A file where the folder should be: no folder.
  testing::WriteFile(temp.path() / "file", "x");
  ScopedEnv blocked("PRINTSCOUT_HOME", (temp.path() / "file").string());
  EXPECT_TRUE(ConfigFolder().empty());
}

// The folder's files are trusted: one that group or others may write, or that belongs to
// another user, is refused with a message naming the fix; 0755 is the user's own still.
TEST(ConfigFolder, AFolderOthersMayChangeIsRefused) {
  TempFolder temp;
  const auto folder = temp.path() / "config";
  ScopedEnv own("PRINTSCOUT_HOME", folder.string());
  std::filesystem::create_directories(folder);
  // What counts is the write bits of group and others (022). 0755 and 0750 let others read and
  // enter but have neither bit. chmod sets the exact mode, which the umask could otherwise change.
  for (mode_t mode : {0700, 0755, 0750}) {
    ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    EXPECT_EQ(ConfigFolder(), folder) << std::oct << mode;
    EXPECT_EQ(PrivateFolderProblem(folder), "");
  }
  // Each mode has at least one bit of 022: 0770 has the group's, 0702 has that of others. In 01777
  // the sticky bit does not make up for them.
  for (mode_t mode : {0777, 0770, 0702, 01777}) {
    ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    EXPECT_TRUE(ConfigFolder().empty()) << std::oct << mode;
    EXPECT_NE(PrivateFolderProblem(folder).find("chmod go-w " + folder.string()), std::string::npos)
        << PrivateFolderProblem(folder);
  }
  // Back to an accepted mode, so that the owner is the sole reason for the refusal below.
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  if (geteuid() == 0) {  // only root can give a folder to another user
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(ConfigFolder().empty());
    EXPECT_NE(PrivateFolderProblem(folder).find("belongs to another user (uid 65534)"),
              std::string::npos);
  }
}

TEST(HexText, TwoDigitsAByteHighHalfFirst) {
  // The length is given because the first byte is zero and a plain C string would end there. 0xa0
  // and 0xff are negative where char is signed, yet must still give two digits each.
  EXPECT_EQ(HexText(std::string_view("\x00\x0f\xa0\xff", 4)), "000fa0ff");
  const std::uint8_t bytes[] = {0x80, 0x01};
  EXPECT_EQ(HexText(bytes), "8001");
  EXPECT_EQ(HexText(std::string_view()), "");
  // Bytes are added after the text already there. Letters are lower case unless Upper is passed,
  // and 0x0c keeps its leading zero.
  std::string text = "%";
  AppendHexByte(text, 0xab, HexLetters::Upper);
  AppendHexByte(text, 0x0c);
  EXPECT_EQ(text, "%AB0c");
}

TEST(UserProfile, ExpandsEveryTokenWhateverTheCase) {
  ScopedEnv home("HOME", "/home/tester");
  EXPECT_EQ(UserProfileFolder(), "/home/tester");
  EXPECT_EQ(ExpandUserProfile("%USERPROFILE%/.printscout/snmp.ini"),
            "/home/tester/.printscout/snmp.ini");
  // Two adjoining tokens are each replaced, so the folder appears twice. A token without its
  // closing percent sign, as in the next check, stays as it is.
  EXPECT_EQ(ExpandUserProfile("%UserProfile%%userprofile%"), "/home/tester/home/tester");
  EXPECT_EQ(ExpandUserProfile("no token %USERPROFILE"), "no token %USERPROFILE");
  EXPECT_EQ(ExpandUserProfile(""), "");
}

TEST(MessageBox, DefaultWritesToStderrAndAHandlerCanTakeOver) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Could not Load Language Library", "", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", MB_OK | MB_ICONSTOP), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
  // One line for each of the three calls: the text alone when the caption is empty, "Caption:
  // Text" when there is one, and an empty line when both are null.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Could not Load Language Library\nCaption: Text\n\n");

  std::vector<MessageBoxRequest> seen;
  MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& request) {
    seen.push_back(request);
    return IDNO;
  });
  EXPECT_FALSE(previous) << "the default was in place";
  EXPECT_EQ(MessageBoxA(nullptr, "Sure?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Sure?");
  EXPECT_EQ(seen[0].caption, "Question");
  EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONQUESTION);
  // An empty handler brings the default back. This must happen before the test ends, because the
  // handler holds a reference to the local vector seen.
  SetMessageBoxHandler({});
  ::testing::internal::CaptureStderr();
  MessageBoxA(nullptr, "back", "", MB_OK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "back\n");
}

TEST(DebugLog, OneLineOnStderrOnlyWhenAskedFor) {
  {
    ScopedEnv off("PRINTSCOUT_DEBUG", std::nullopt);
    ::testing::internal::CaptureStderr();
    OutputDebugStringA("hidden");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  ScopedEnv on("PRINTSCOUT_DEBUG", "1");
  ::testing::internal::CaptureStderr();
  OutputDebugStringA("Discovery: 3 devices\n");
  OutputDebugStringA("two\r\nlines");
  OutputDebugStringA(nullptr);
  // A newline at the end is not doubled. Inside the text, "\r" and "\n" each become a space, so
  // "two\r\nlines" has two spaces, and a null text writes nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Discovery: 3 devices\ntwo  lines\n");
}

}  // namespace
}  // namespace ps::platform
