// Whole-file writes, creates and copies through a temporary file: what lands at the target,
// its mode, what a failure leaves, and that no temporary file stays behind.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"

namespace ps::platform {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The names in a folder, so a test can see that no temporary file is left.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicWriteFile, ReplacesTheFileWholeWithTheGivenMode) {
  TempFolder temp;
  const auto file = temp.path() / "settings.ini";
  WriteFile(file, "an older and much longer text");
  ::chmod(file.c_str(), 0644);

  ASSERT_TRUE(AtomicWriteFile(file, std::string_view("new"), 0640));
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(ModeOf(file), 0640u);  // as given: the umask does not apply

  const std::vector<std::uint8_t> bytes = {0, 1, 2, 0xff};
  ASSERT_TRUE(AtomicWriteFile(file, bytes, 0600));
  EXPECT_EQ(ReadFile(file), std::string("\0\1\2\xff", 4));
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(Names(temp.path()), std::vector<std::string>{"settings.ini"});
}

TEST(AtomicWriteFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  TempFolder temp;
  WriteFile(temp.path() / "target", "target stays");
  std::filesystem::create_symlink(temp.path() / "target", temp.path() / "link");
  ASSERT_TRUE(AtomicWriteFile(temp.path() / "link", std::string_view("written"), 0600));
  EXPECT_FALSE(std::filesystem::is_symlink(temp.path() / "link"));
  EXPECT_EQ(ReadFile(temp.path() / "link"), "written");
  EXPECT_EQ(ReadFile(temp.path() / "target"), "target stays");
}

TEST(AtomicWriteFile, FailsWithoutTouchingAnything) {
  TempFolder temp;
  EXPECT_FALSE(AtomicWriteFile(temp.path() / "missing" / "file", std::string_view("x"), 0600));
  EXPECT_FALSE(AtomicWriteFile("", std::string_view("x"), 0600));
  EXPECT_FALSE(AtomicWriteFile(temp.path() / "", std::string_view("x"), 0600));  // a folder
  // A folder at the target cannot be replaced by a file.
  std::filesystem::create_directory(temp.path() / "folder");
  EXPECT_FALSE(AtomicWriteFile(temp.path() / "folder", std::string_view("x"), 0600));
  EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "folder"));
  EXPECT_EQ(Names(temp.path()), std::vector<std::string>{"folder"});
}

TEST(AtomicCreateFile, CreatesOnlyWhereThereIsNoFile) {
  TempFolder temp;
  const auto file = temp.path() / "key";
  const std::vector<std::uint8_t> first = {'o', 'n', 'e'};
  const std::vector<std::uint8_t> second = {'t', 'w', 'o'};
  EXPECT_EQ(AtomicCreateFile(file, first, 0600), AtomicCreateResult::Created);
  EXPECT_EQ(AtomicCreateFile(file, second, 0600), AtomicCreateResult::AlreadyExists);
  EXPECT_EQ(ReadFile(file), "one");
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(AtomicCreateFile(temp.path() / "missing" / "key", first, 0600),
            AtomicCreateResult::Failed);
  EXPECT_EQ(Names(temp.path()), std::vector<std::string>{"key"});
}

TEST(AtomicCopyFile, CopiesOverTheTargetKeepingOrGivingTheMode) {
  TempFolder temp;
  const auto from = temp.path() / "from";
  const auto to = temp.path() / "to";
  WriteFile(from, std::string(200000, 'n'));  // more than one read buffer
  ::chmod(from.c_str(), 0640);
  WriteFile(to, "older");

  ASSERT_TRUE(AtomicCopyFile(from, to));
  EXPECT_EQ(ReadFile(to), std::string(200000, 'n'));
  EXPECT_EQ(ModeOf(to), 0640u);  // the source's

  ASSERT_TRUE(AtomicCopyFile(from, to, 0600));
  EXPECT_EQ(ModeOf(to), 0600u);

  ASSERT_TRUE(AtomicCopyFile(to, to));  // onto itself: stays as it is
  EXPECT_EQ(ReadFile(to), std::string(200000, 'n'));
  EXPECT_EQ(Names(temp.path()), (std::vector<std::string>{"from", "to"}));
}

TEST(AtomicCopyFile, FailedCopyLeavesTheTarget) {
  TempFolder temp;
  const auto to = temp.path() / "to";
  WriteFile(to, "keep me");
  EXPECT_FALSE(AtomicCopyFile(temp.path() / "missing", to));
  EXPECT_FALSE(AtomicCopyFile(temp.path(), to));  // a folder is not a file to copy
  EXPECT_FALSE(AtomicCopyFile(to, temp.path() / "no-folder" / "to"));
  EXPECT_EQ(ReadFile(to), "keep me");
  EXPECT_EQ(Names(temp.path()), std::vector<std::string>{"to"});
}

}  // namespace
}  // namespace ps::platform
