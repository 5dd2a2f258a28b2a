// EncryptIDFile and DecryptIDFile as the system calls them: through CipherLibrary, with a
// configuration folder of the test's own (the key lives there).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modules/cipher_library.h"
#include "platform/platform_test_support.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

// Four 256-byte texts and two codes, as the callers hold them; zero-filled.
struct Credentials {
  // The zero fill is the baseline for IsZero(): after a failed decryption, a byte that is not zero
  // was written by the call.
  std::array<char, kIdFileTextBufferSize> first{};
  std::array<char, kIdFileTextBufferSize> user{};
  std::array<char, kIdFileTextBufferSize> auth{};
  std::array<char, kIdFileTextBufferSize> priv{};
  int authCode = 0;
  int privCode = 0;

  // Compares the whole buffers and not just the texts up to their NUL, so bytes left behind an
  // empty text are noticed too.
  bool IsZero() const {
    auto zero = [](const auto& text) {
      return std::all_of(text.begin(), text.end(), [](char c) { return c == 0; });
    };
    return zero(first) && zero(user) && zero(auth) && zero(priv) && authCode == 0 && privCode == 0;
  }
};

// A file that cannot be opened gives an empty vector, so two missing files would compare equal;
// the tests assert the write before they read.
std::vector<char> FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The mask keeps the set-id and sticky bits along with the permissions, so a stray one fails a
// comparison with 0600. A file that cannot be examined gives 0, which equals none of the modes
// expected below.
mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class IdFileCipher : public platform::testing::PlatformTest {
 protected:
  // A fatal failure in SetUp() keeps the test body from running, so the tests can call the two
  // functions without checking them for null.
  void SetUp() override {
    ASSERT_TRUE(cipher_.IsLoaded()) << "cannot load " << cipher_.FileName();
    ASSERT_NE(cipher_.EncryptFunction(), nullptr);
    ASSERT_NE(cipher_.DecryptFunction(), nullptr);
  }

  fs::path IdFile() const { return Temp() / "caller.id"; }

  // The target is the same IdFile() each time, so a second call in a test replaces the file of the
  // first.
  bool Encrypt(const std::string& first, const std::string& user, const std::string& auth,
               const std::string& priv, int authCode, int privCode) {
    return cipher_.EncryptIDFile(IdFile().c_str(), first.c_str(), user.c_str(), auth.c_str(),
                                 priv.c_str(), authCode, privCode) != 0;
  }

  // The call passes bare pointers without sizes, so each buffer must have the full
  // kIdFileTextBufferSize bytes.
  bool Decrypt(Credentials* out, const fs::path& file) {
    return cipher_.DecryptIDFile(file.c_str(), out->first.data(), out->user.data(),
                                 out->auth.data(), out->priv.data(), &out->authCode,
                                 &out->privCode) != 0;
  }
  bool Decrypt(Credentials* out) { return Decrypt(out, IdFile()); }

  // True when decryption of file fails and leaves every buffer zero.
  ::testing::AssertionResult FailsCleanly(const fs::path& file) {
    // A new, zeroed set for each call, so that nothing from an earlier decryption can be mistaken
    // for output of this one.
    Credentials out;
    if (Decrypt(&out, file)) return ::testing::AssertionFailure() << "decryption succeeded";
    if (!out.IsZero()) return ::testing::AssertionFailure() << "buffers were written";
    return ::testing::AssertionSuccess();
  }

  CipherLibrary cipher_;
};

TEST_F(IdFileCipher, RoundTripGivesBackWhatWasWritten) {
  struct Case {
    std::string first, user, auth, priv;
    int authCode, privCode;
  };
  const std::string longest(kIdFileMaxTextLength, 'z');
  // Both codes appear in both positions, so swapping them would show. An empty text is valid, the
  // longest one must come back with its NUL inside the buffer, and bytes outside ASCII must return
  // unchanged.
  const std::vector<Case> cases = {
      {"PGN", "operator", "auth-secret", "priv-secret", 1, 2},
      {"PGN", "operator", "auth-secret", "", 2, 1},
      {"", "", "", "", 1, 1},
      {longest, longest, longest, longest, 2, 2},
      {"PGN", "b\xC3\xBCro \xE2\x82\xAC", "pa ss\tword", "\x01\x7F\xFF", 1, 2},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Encrypt(c.first, c.user, c.auth, c.priv, c.authCode, c.privCode)) << c.user;
    Credentials out;
    ASSERT_TRUE(Decrypt(&out)) << c.user;
    EXPECT_EQ(std::string(out.first.data()), c.first);
    EXPECT_EQ(std::string(out.user.data()), c.user);
    EXPECT_EQ(std::string(out.auth.data()), c.auth);
    EXPECT_EQ(std::string(out.priv.data()), c.priv);
    EXPECT_EQ(out.authCode, c.authCode);
    EXPECT_EQ(out.privCode, c.privCode);
  }
}

TEST_F(IdFileCipher, EachWriteUsesAFreshNonce) {
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 2));
  const auto first = FileBytes(IdFile());
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 2));
  // The input and the key are the same both times, so only something fresh in each write can make
  // the files differ.
  EXPECT_NE(FileBytes(IdFile()), first);
}

TEST_F(IdFileCipher, FileDoesNotHoldThePasswordsInTheClear) {
  ASSERT_TRUE(Encrypt("PGN", "visible-user", "auth-password-1", "priv-password-2", 1, 2));
  const auto bytes = FileBytes(IdFile());
  // Built from the byte range, not from a C string, so the search goes on past NUL bytes in the
  // file.
  const std::string text(bytes.begin(), bytes.end());
  for (const char* secret : {"visible-user", "auth-password-1", "priv-password-2", "PGN"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
}

TEST_F(IdFileCipher, KeyAndIdFileAreReadableByTheOwnerOnly) {
  // A strict umask such as 077 would turn a mode of 0666 into 0600 and hide a file that was
  // created too open.
  const mode_t old = umask(0);  // the modes must not depend on the caller's umask
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 1));
  umask(old);
  EXPECT_EQ(ModeOf(Home() / "idfile.key"), 0600u);
  EXPECT_EQ(fs::file_size(Home() / "idfile.key"), 32u);
  EXPECT_EQ(ModeOf(IdFile()), 0600u);

  // Replacing a file that was more open leaves the new one private too.
  fs::permissions(IdFile(), fs::perms(0644));
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 1));
  EXPECT_EQ(ModeOf(IdFile()), 0600u);
}

TEST_F(IdFileCipher, WritingLeavesNoTemporaryFilesBehind) {
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 1));
  // The second write takes the path that replaces an existing file and finds the key already
  // there; the first had to create both.
  ASSERT_TRUE(Encrypt("PGN", "user2", "auth", "priv", 1, 1));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Temp())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator has no defined order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"caller.id", "home", "run"}));
  std::vector<std::string> homeNames;
  for (const auto& entry : fs::directory_iterator(Home())) {
    homeNames.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(homeNames, (std::vector<std::string>{"idfile.key"}));
}

TEST_F(IdFileCipher, EveryChangedByteFailsToDecrypt) {
  ASSERT_TRUE(Encrypt("PGN", "user", "auth-password", "priv-password", 2, 2));
  const auto original = FileBytes(IdFile());
  const fs::path changed = Temp() / "changed.id";
  for (std::size_t i = 0; i < original.size(); ++i) {
    // These flip the lowest and the highest bit. Each must be noticed at each offset, so no byte
    // of the file may be left out of the check or ignored by the reader.
    for (unsigned char flip : {0x01, 0x80}) {
      auto bytes = original;
      bytes[i] = static_cast<char>(bytes[i] ^ flip);
      WriteBytes(changed, bytes);
      EXPECT_TRUE(FailsCleanly(changed)) << "byte " << i << " flipped with " << int(flip);
    }
  }
}

TEST_F(IdFileCipher, TruncatedOrExtendedFileFailsToDecrypt) {
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 2));
  const auto original = FileBytes(IdFile());
  const fs::path cut = Temp() / "cut.id";
  // The loop stops one byte short of the full length, as the uncut file would decrypt.
  for (std::size_t length = 0; length < original.size(); ++length) {
    WriteBytes(cut, std::vector<char>(original.begin(), original.begin() + length));
    EXPECT_TRUE(FailsCleanly(cut)) << "cut to " << length << " bytes";
  }
  auto longer = original;
  // A reader that took the bytes it needs and ignored the rest would accept this file.
  longer.push_back('\0');
  WriteBytes(cut, longer);
  EXPECT_TRUE(FailsCleanly(cut)) << "one byte appended";
}

TEST_F(IdFileCipher, MissingEmptyAndForeignFilesFailToDecrypt) {
  // The key has to be there first; otherwise each case below would fail for want of a key and show
  // nothing about the file.
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 2));  // a key exists
  EXPECT_TRUE(FailsCleanly(Temp() / "missing.id"));
  WriteBytes(Temp() / "empty.id", {});
  EXPECT_TRUE(FailsCleanly(Temp() / "empty.id"));
  const std::string text = "[SNMP]\nUser=operator\nPassword=secret\n";
  WriteBytes(Temp() / "text.id", std::vector<char>(text.begin(), text.end()));
  EXPECT_TRUE(FailsCleanly(Temp() / "text.id"));
  std::vector<char> large(1 << 20, 'P');
  WriteBytes(Temp() / "large.id", large);
  EXPECT_TRUE(FailsCleanly(Temp() / "large.id"));
  EXPECT_TRUE(FailsCleanly(Temp()));  // a folder
  EXPECT_TRUE(FailsCleanly("/dev/null"));
}

TEST_F(IdFileCipher, FileOfAnotherUsersKeyFailsToDecrypt) {
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 2));
  // The cipher library stays loaded while the folder changes, so the key has to be looked up at
  // each call and not kept from an earlier one. The next write makes a second key in the new
  // folder.
  platform::testing::ScopedEnv otherHome("PRINTSCOUT_HOME", (Temp() / "other-home").string());
  ASSERT_TRUE(cipher_.EncryptIDFile((Temp() / "other.id").c_str(), "PGN", "u", "a", "p", 1, 1));
  EXPECT_TRUE(FailsCleanly(IdFile()));
  Credentials out;
  // The control: decryption works with this folder's key, so the failure above comes from the key
  // and not from the changed environment.
  EXPECT_TRUE(Decrypt(&out, Temp() / "other.id"));
}

TEST_F(IdFileCipher, WithoutAKeyNothingDecryptsAndNoKeyIsMade) {
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 2));
  fs::remove(Home() / "idfile.key");
  EXPECT_TRUE(FailsCleanly(IdFile()));
  // Decryption must not make a key: a new one could not open the existing files. Making it is left
  // to encryption.
  EXPECT_FALSE(fs::exists(Home() / "idfile.key"));
}

TEST_F(IdFileCipher, DamagedKeyFileIsNeitherUsedNorReplaced) {
  fs::create_directories(Home());
  // One byte short of the 32 a key has. Replacing such a file would make ID files written with the
  // earlier key unreadable for good, so encryption has to fail instead.
  WriteBytes(Home() / "idfile.key", std::vector<char>(31, 'k'));
  EXPECT_FALSE(Encrypt("PGN", "user", "auth", "priv", 1, 2));
  EXPECT_FALSE(fs::exists(IdFile()));
  EXPECT_EQ(fs::file_size(Home() / "idfile.key"), 31u);
}

// A key someone else could have planted or read is not used, and no ID file is written or
// read with it: a key readable by others, a symbolic link to a key, a key in a configuration
// folder others may write (the planted all-zero key of a 0777 folder).
TEST_F(IdFileCipher, AKeyOthersCouldPlantOrReadIsRefused) {
  ASSERT_TRUE(Encrypt("PGN", "user", "auth", "priv", 1, 2));
  const auto key = Home() / "idfile.key";
  const auto kept = FileBytes(key);
  ASSERT_EQ(chmod(key.c_str(), 0644), 0);
  EXPECT_TRUE(FailsCleanly(IdFile()));
  EXPECT_FALSE(Encrypt("PGN", "user", "auth", "priv", 1, 2));
  EXPECT_EQ(FileBytes(key), kept) << "the key is not replaced";
  EXPECT_EQ(ModeOf(key), 0644u);
  // Each step undoes its change before the next, so that a refusal has a single cause.
  ASSERT_EQ(chmod(key.c_str(), 0600), 0);

  // The link leads to the right key with mode 0600, so being a link is the only reason left to
  // refuse it.
  fs::rename(key, Temp() / "real.key");
  fs::create_symlink(Temp() / "real.key", key);
  EXPECT_TRUE(FailsCleanly(IdFile()));
  // Removes the link and not its target, so the real key can then move back to its place.
  fs::remove(key);
  fs::rename(Temp() / "real.key", key);

  Credentials out;
  // Shows that the restored key works again; the failure after the next chmod is then due to the
  // folder's mode alone.
  ASSERT_TRUE(Decrypt(&out, IdFile()));
  ASSERT_EQ(chmod(Home().c_str(), 0777), 0);
  EXPECT_TRUE(FailsCleanly(IdFile())) << "the right key, in a folder others may change";
  // The planted key has the right length and mode, so the refusal must come from the folder.
  WriteBytes(key, std::vector<char>(32, 0));
  ASSERT_EQ(chmod(key.c_str(), 0600), 0);
  EXPECT_FALSE(Encrypt("PGN", "root", "auth", "priv", 1, 2));
  ASSERT_EQ(chmod(Home().c_str(), 0700), 0);
}

TEST_F(IdFileCipher, TooLongTextsAndBadCodesAreRefusedAndWriteNothing) {
  ASSERT_TRUE(Encrypt("PGN", "kept", "auth", "priv", 1, 2));
  const auto before = FileBytes(IdFile());
  const std::string tooLong(kIdFileMaxTextLength + 1, 'x');
  EXPECT_FALSE(Encrypt(tooLong, "u", "a", "p", 1, 1));
  EXPECT_FALSE(Encrypt("PGN", tooLong, "a", "p", 1, 1));
  EXPECT_FALSE(Encrypt("PGN", "u", tooLong, "p", 1, 1));
  EXPECT_FALSE(Encrypt("PGN", "u", "a", tooLong, 1, 1));
  // 257 is 0x101: cut to one byte before the check, it would pass as the valid code 1.
  for (int code : {0, 3, -1, 256 + 1}) {
    EXPECT_FALSE(Encrypt("PGN", "u", "a", "p", code, 1)) << code;
    EXPECT_FALSE(Encrypt("PGN", "u", "a", "p", 1, code)) << code;
  }
  // Since each write uses a new nonce, equal bytes prove that the file was not rewritten at all,
  // even with the same content.
  EXPECT_EQ(FileBytes(IdFile()), before);
  Credentials out;
  ASSERT_TRUE(Decrypt(&out));
  EXPECT_STREQ(out.user.data(), "kept");
}

TEST_F(IdFileCipher, NullArgumentsAreRefused) {
  // The exported functions are called directly because they take the codes by pointer; the wrapper
  // takes them by value and could not pass a null there.
  auto encrypt = cipher_.EncryptFunction();
  auto decrypt = cipher_.DecryptFunction();
  const int one = 1;
  int result = 0;
  EXPECT_EQ(encrypt(nullptr, "PGN", "u", "a", "p", &one, &one, &result), 0);
  EXPECT_EQ(encrypt("", "PGN", "u", "a", "p", &one, &one, &result), 0);
  EXPECT_EQ(encrypt(IdFile().c_str(), "PGN", nullptr, "a", "p", &one, &one, &result), 0);
  EXPECT_EQ(encrypt(IdFile().c_str(), "PGN", "u", "a", "p", nullptr, &one, &result), 0);
  EXPECT_FALSE(fs::exists(IdFile()));
  // The result pointer is optional, as the return value already tells the outcome. This call also
  // creates the file, so the decryption with a null buffer below fails for that argument and not
  // for a missing file.
  ASSERT_EQ(encrypt(IdFile().c_str(), "PGN", "u", "a", "p", &one, &one, nullptr), 1);
  Credentials out;
  EXPECT_EQ(decrypt(IdFile().c_str(), out.first.data(), nullptr, out.auth.data(), out.priv.data(),
                    &out.authCode, &out.privCode),
            0);
  EXPECT_EQ(decrypt(nullptr, out.first.data(), out.user.data(), out.auth.data(), out.priv.data(),
                    &out.authCode, &out.privCode),
            0);
  // The null must be found before any output is written; the other buffers stay zero even though
  // the file itself is good.
  EXPECT_TRUE(out.IsZero());
}

// The folder of an ID file must exist beforehand; the call reports failure and does not create it.
TEST_F(IdFileCipher, WritingIntoAMissingFolderFails) {
  EXPECT_EQ(
      cipher_.EncryptIDFile((Temp() / "no-folder" / "x.id").c_str(), "PGN", "u", "a", "p", 1, 1),
      0);
  EXPECT_FALSE(fs::exists(Temp() / "no-folder"));
}

// Several processes that write their first ID file at the same moment must agree on one key:
// every file they wrote decrypts afterwards.
TEST_F(IdFileCipher, ProcessesMakingTheKeyAtOnceShareIt) {
  constexpr int kWriters = 8;
  // The pipe is a starting gate: nothing is ever written to it, and the children wait in read()
  // until the last write end is closed.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A child that kept its own copy of the write end would wait for an end of file that never
      // comes.
      close(go[1]);
      char start;
      const bool started = read(go[0], &start, 1) == 0;  // the parent closes: all start
      const std::string file = (Temp() / ("writer" + std::to_string(i) + ".id")).string();
      const bool ok =
          started && cipher_.EncryptIDFile(file.c_str(), "PGN", "user", "a", "p", 1, 1) != 0;
      // Ends the child at once, without running exit handlers or flushing output buffers copied
      // from the parent.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(go[0]);
  // Closes the last write end, which releases all the children together.
  close(go[1]);
  // All writers must have finished before the files are read. A child that crashed fails the check
  // as well as one that returned 1.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int i = 0; i < kWriters; ++i) {
    Credentials out;
    // Had two writers used different keys, just one key would remain on disk and the files made
    // with the other would fail here.
    EXPECT_TRUE(Decrypt(&out, Temp() / ("writer" + std::to_string(i) + ".id"))) << i;
  }
}

// The test runs from its own folder, so $PRINTSCOUT_MODULE_PATH alone decides what is found.
TEST(CipherLibraryAccess, MissingLibraryOrLanguageLibraryMakesEveryCallFail) {
  const char* modules = std::getenv("PRINTSCOUT_MODULE_PATH");
  ASSERT_NE(modules, nullptr);
  platform::testing::TempFolder onlyLanguage;
  // One folder has the language library without the cipher library, the other has neither; both
  // must end in the same refusal.
  fs::create_symlink(fs::path(modules) / "QXDSCVLG.so", onlyLanguage.path() / "QXDSCVLG.so");
  platform::testing::TempFolder nothing;
  for (const fs::path& folder : {onlyLanguage.path(), nothing.path()}) {
    platform::testing::ScopedEnv path("PRINTSCOUT_MODULE_PATH", folder.string());
    CipherLibrary cipher;
    EXPECT_FALSE(cipher.IsLoaded()) << folder;
    EXPECT_EQ(cipher.DecryptFunction(), nullptr);
    EXPECT_EQ(cipher.EncryptFunction(), nullptr);
    char a[256] = {}, b[256] = {}, c[256] = {}, d[256] = {};
    int x = 0, y = 0;
    // Without the library the wrappers return 0 instead of calling through the null function
    // pointers, and encryption leaves no file.
    EXPECT_EQ(cipher.DecryptIDFile("/dev/null", a, b, c, d, &x, &y), 0);
    EXPECT_EQ(cipher.EncryptIDFile((folder / "x.id").c_str(), "PGN", "u", "a", "p", 1, 1), 0);
    EXPECT_FALSE(fs::exists(folder / "x.id"));
  }
  platform::testing::ScopedEnv path("PRINTSCOUT_MODULE_PATH", onlyLanguage.path().string());
  // The name is available even when loading failed, so an error message can give it, as the one in
  // SetUp() does.
  EXPECT_EQ(CipherLibrary().FileName(), "QXIDCRYP.dll");
}

}  // namespace
}  // namespace ps
