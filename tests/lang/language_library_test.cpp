// The shipped language table against the ids the code uses, and LanguageLibrary itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "modules/language_library.h"
#include "modules/string_ids.h"

namespace ps {
namespace {

// insert().second is false when the id was already in the set, so the second copy of a duplicate
// is the one reported. HoldsNoIdOutsideTheList can't notice it, because copying the list into a
// set merges equal ids.
TEST(StringIds, EachIdIsListedOnce) {
  std::set<platform::UINT> seen;
  for (platform::UINT id : ids::kAllStringIds) {
    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " is listed twice";
  }
}

TEST(LanguageTable, EveryIdTheCodeUsesHasATextThatFitsItsBuffer) {
  LanguageLibrary language;
  ASSERT_TRUE(language.IsLoaded());
  for (platform::UINT id : ids::kAllStringIds) {
    // The eight spare bytes let an overlong text show itself. LoadString cuts to one less than the
    // size it is given, so with exactly kTextBufferSize bytes the length could never reach
    // kTextBufferSize and the check for "too long" could not fail.
    char buffer[LanguageLibrary::kTextBufferSize + 8] = {};
    const int length = language.LoadString(id, buffer, sizeof buffer);
    EXPECT_GT(length, 0) << "string " << id << " is missing";
    EXPECT_LT(length, LanguageLibrary::kTextBufferSize) << "string " << id << " is too long";
  }
}

// A text with an id nobody asks for is a typo in the table or an id missing from
// string_ids.h; either way the tests should say so. (An id equal to a control's id would also
// be taken as that control's link target.)
TEST(LanguageTable, HoldsNoIdOutsideTheList) {
  LanguageLibrary language;
  ASSERT_TRUE(language.IsLoaded());
  const std::set<platform::UINT> listed(ids::kAllStringIds.begin(), ids::kAllStringIds.end());
  // Sweeps all 16-bit ids and 65536, the first value beyond them. The counter has to be wider than
  // 16 bits for the loop to end.
  for (platform::UINT id = 0; id <= 65536; ++id) {
    // Eight bytes are enough, since only a length above 0 matters: a longer text is cut to 7
    // characters and still counts as present.
    char buffer[8];
    if (language.LoadString(id, buffer, sizeof buffer) > 0) {
      EXPECT_EQ(listed.count(id), 1u) << "string " << id << " is not in ids::kAllStringIds";
    }
  }
}

// The comparisons are exact, down to the space before the slash in "V1,V2 /V3" and the leading
// ampersand of the button text, so rewording or translating one of these entries fails here.
TEST(LanguageTable, TextsOtherPartsRecogniseExactly) {
  LanguageLibrary language;
  ASSERT_TRUE(language.IsLoaded());
  // SNMPv3 rows are recognised by the exact text "V3".
  EXPECT_EQ(language.Load(ids::kVersionV3), "V3");
  EXPECT_EQ(language.Load(ids::kVersionV1V2), "V1,V2");
  EXPECT_EQ(language.Load(ids::kVersionBoth), "V1,V2 /V3");
  EXPECT_EQ(language.Load(ids::kCipherLibraryName), "QXIDCRYP.dll");
  EXPECT_EQ(language.Load(ids::kDiscoveryCaption), "Local Discovery");
  EXPECT_EQ(language.Load(ids::kSnmpSettingsButton), "&SNMP Settings");
}

TEST(LanguageTable, KeyPathsLieUnderTheProductKey) {
  LanguageLibrary language;
  ASSERT_TRUE(language.IsLoaded());
  for (platform::UINT id :
       {ids::kSettingsKeyType1, ids::kSettingsKeyType2, ids::kSettingsKeyType3And4,
        ids::kSnmpSettingsBaseKey, ids::kHandOverBaseKey, ids::kHistoryBaseKey, ids::kDocMonBaseKey,
        ids::kDocMonHistoryBaseKey}) {
    const std::string path = language.Load(id);
    // rfind with position 0 can only match at the start, which makes this a prefix test.
    EXPECT_EQ(path.rfind("Software\\printscout\\", 0), 0u) << "string " << id << ": " << path;
    EXPECT_EQ(path.find("\\\\"), std::string::npos) << "string " << id << ": " << path;
    EXPECT_NE(path.back(), '\\') << "string " << id;
  }
  // The installer report's key doubles every backslash; undoubled it is a plain key path.
  const std::string doubled = language.Load(ids::kInstallerReportKey);
  EXPECT_EQ(doubled.rfind("Software\\\\printscout\\\\", 0), 0u) << doubled;
  std::string undoubled;
  // Copies the first backslash of each pair and skips the second, so a\\b (two backslashes)
  // becomes a\b. A run of four shrinks to two, which the search after the loop then reports as an
  // empty path component.
  for (std::size_t i = 0; i < doubled.size(); ++i) {
    undoubled += doubled[i];
    if (doubled[i] == '\\') {
      ASSERT_LT(i + 1, doubled.size());
      EXPECT_EQ(doubled[i + 1], '\\') << "a single backslash in " << doubled;
      ++i;
    }
  }
  EXPECT_EQ(undoubled.find("\\\\"), std::string::npos);
}

TEST(LanguageTable, FolderTextsAreOneBackslashAndOneName) {
  LanguageLibrary language;
  ASSERT_TRUE(language.IsLoaded());
  for (platform::UINT id :
       {ids::kFolderContactBrowser, ids::kFolderCaller134, ids::kFolderXrWatcher, ids::kFolderPnl,
        ids::kFolderZj, ids::kFolderCaller141, ids::kFolderOtherCallers, ids::kProfileFolder,
        ids::kProfileFileName}) {
    const std::string folder = language.Load(id);
    // Guarantees a character after the backslash and stops the test before folder[0] is read from
    // an empty text.
    ASSERT_GE(folder.size(), 2u) << "string " << id;
    EXPECT_EQ(folder[0], '\\') << "string " << id;
    EXPECT_EQ(std::count(folder.begin(), folder.end(), '\\'), 1) << "string " << id;
    EXPECT_EQ(folder.find('/'), std::string::npos) << "string " << id;
    // Appended to a base path, "\." would name the base folder itself and "\.." its parent, not a
    // folder of its own.
    EXPECT_NE(folder, "\\.") << "string " << id;
    EXPECT_NE(folder, "\\..") << "string " << id;
  }
}

// No IsLoaded() check is needed: without the library the format is empty, no conversion is counted
// and the comparison with 4 fails.
TEST(LanguageTable, NetwareFormatTakesExactlyFourIntegers) {
  LanguageLibrary language;
  const std::string format = language.Load(ids::kNetwareVersionFormat);
  std::size_t conversions = 0;
  // Steps over the percent sign and its letter: in "%d.%d" the matches are at 0 and 3, the second
  // search starting at 2.
  for (std::size_t i = format.find('%'); i != std::string::npos; i = format.find('%', i + 2)) {
    ASSERT_LT(i + 1, format.size());
    // Has to end the test, since the format goes to snprintf below with int arguments. Flags,
    // widths and "%%" are refused too, because the character right after the percent sign must be
    // d.
    ASSERT_EQ(format[i + 1], 'd') << "only %d may appear in " << format;
    ++conversions;
  }
  EXPECT_EQ(conversions, 4u);
  char text[LanguageLibrary::kTextBufferSize];
  std::snprintf(text, sizeof text, format.c_str(), 4, 59, 4, 60);
  EXPECT_NE(std::string(text).find("4.59"), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("4.60"), std::string::npos) << text;
}

TEST(LanguageLibrary, UnknownIdGivesAnEmptyText) {
  LanguageLibrary language;
  ASSERT_TRUE(language.IsLoaded());
  char buffer[16];
  // Filled with x so that the empty text below proves LoadString wrote a terminator for an unknown
  // id.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(language.LoadString(99, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(language.Load(600), "");  // the link control's id must not name a text
  EXPECT_EQ(language.Load(0), "");
}

TEST(LanguageLibrary, LoadStringCutsAndAlwaysTerminates) {
  LanguageLibrary language;
  ASSERT_TRUE(language.IsLoaded());
  // The size includes the terminator: size 4 leaves room for "Can" and returns 3, and 7 is the
  // smallest size that holds all six letters of "Cancel".
  struct Case {
    int size;
    const char* expected;
  };
  // "Cancel" is string 3.
  for (const Case& c : {Case{1, ""}, Case{2, "C"}, Case{4, "Can"}, Case{6, "Cance"},
                        Case{7, "Cancel"}, Case{64, "Cancel"}}) {
    char buffer[72];
    std::memset(buffer, 'x', sizeof buffer);
    const int length = language.LoadString(ids::kCancelButton, buffer, c.size);
    EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected))) << "size " << c.size;
    // The byte just past the stated size must keep its fill. The buffer has 72 bytes, so this
    // index stays inside it even for the largest case, 64.
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer at size " << c.size;
  }
  // Size 0 leaves no room even for a terminator, so the byte must stay as it was, unlike size 1,
  // which yields an empty text.
  char untouched = 'x';
  EXPECT_EQ(language.LoadString(ids::kCancelButton, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(language.LoadString(ids::kCancelButton, nullptr, 16), 0);
}

// Points the module search at an empty folder for the life of the object.
class WithoutModules {
 public:
  WithoutModules() {
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/printscout-lang-test-XXXXXX";
    folder_ = mkdtemp(pattern);
    // Copied into a string before setenv runs, since changing the variable can invalidate the
    // pointer getenv returned.
    if (const char* old = getenv("PRINTSCOUT_MODULE_PATH")) old_ = old;
    setenv("PRINTSCOUT_MODULE_PATH", folder_.c_str(), 1);
  }
  ~WithoutModules() {
    setenv("PRINTSCOUT_MODULE_PATH", old_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

 private:
  std::string folder_;
  std::string old_;
};

// The guard is declared first so that the search path is already changed when LanguageLibrary is
// constructed, and is restored only after that object is gone.
TEST(LanguageLibrary, MissingLibraryLoadsNothing) {
  WithoutModules without;
  LanguageLibrary language;
  EXPECT_FALSE(language.IsLoaded());
  EXPECT_EQ(language.Handle(), nullptr);
  EXPECT_EQ(language.Load(ids::kCancelButton), "");
  // Seven letters and the terminator fill the array, so the empty text afterwards shows that
  // LoadString terminates the buffer even with no library loaded.
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(language.LoadString(ids::kCancelButton, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

// The source object is still alive, in its moved-from state, while the new one loads a text.
// Nothing is asserted about the source.
TEST(LanguageLibrary, MovedObjectOwnsTheLibrary) {
  LanguageLibrary first;
  ASSERT_TRUE(first.IsLoaded());
  LanguageLibrary second(std::move(first));
  EXPECT_TRUE(second.IsLoaded());
  EXPECT_EQ(second.Load(ids::kOkButton), "OK");
}

}  // namespace
}  // namespace ps
