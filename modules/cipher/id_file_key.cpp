// The per-user ID-file key: reading it, and making it once without a race.
#include "id_file_key.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file_io.h"

namespace ps::idfile {

KeyState ReadKey(const std::filesystem::path& folder, Key* key) {
  if (folder.empty()) return KeyState::Unusable;  // no configuration folder: no key
  const std::filesystem::path file = folder / kKeyFileName;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.IsOpen()) return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != static_cast<off_t>(kKeyBytes)) {
    return KeyState::Unusable;
  }
  // A key someone else planted, or one others may read, protects nothing: refused.
  if (info.st_uid != ::getuid() || (info.st_mode & 077) != 0) return KeyState::Unusable;
  return ReadExactly(fd.Get(), key->bytes.data(), key->bytes.size()) ? KeyState::Found
                                                                     : KeyState::Unusable;
}

namespace {

// Moves from onto to unless to exists; EEXIST when it does.
bool MoveIntoPlaceUnlessPresent(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a hard link has the same "only if absent" rule.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Writes a fresh key to a temporary file and moves it into place. Found: this key is now the
// user's; Missing: another process put its key there first (read that one); Unusable: failed.
KeyState CreateKey(const std::filesystem::path& folder, Key* key) {
  std::string temporary = (folder / ".idfile.key.XXXXXX").string();
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));  // O_EXCL, mode 0600
  if (!fd.IsOpen()) return KeyState::Unusable;
  randombytes_buf(key->bytes.data(), key->bytes.size());
  const bool written = ::fchmod(fd.Get(), 0600) == 0 &&
                       WriteAll(fd.Get(), key->bytes.data(), key->bytes.size()) &&
                       ::fsync(fd.Get()) == 0 && fd.Close();
  if (!written) {
    ::unlink(temporary.c_str());
    return KeyState::Unusable;
  }
  const std::filesystem::path file = folder / kKeyFileName;
  if (MoveIntoPlaceUnlessPresent(temporary, file)) {
    SyncFolder(folder);
    return KeyState::Found;
  }
  const int error = errno;
  ::unlink(temporary.c_str());
  return error == EEXIST ? KeyState::Missing : KeyState::Unusable;
}

}  // namespace

std::optional<Key> LoadOrCreateKey(const std::filesystem::path& folder) {
  if (folder.empty()) return std::nullopt;
  Key key;
  // At most: missing, lost the race to another maker, found the winner's key.
  for (int attempt = 0; attempt < 3; ++attempt) {
    switch (ReadKey(folder, &key)) {
      case KeyState::Found:
        return key;
      case KeyState::Unusable:
        return std::nullopt;
      case KeyState::Missing:
        break;
    }
    switch (CreateKey(folder, &key)) {
      case KeyState::Found:
        return key;
      case KeyState::Unusable:
        return std::nullopt;
      case KeyState::Missing:
        break;  // another process made it: read that key
    }
  }
  return std::nullopt;
}

}  // namespace ps::idfile
