// The per-user ID-file key: reading it, and making it once without a race.
#include "id_file_key.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "file_io.h"
#include "platform/atomic_file.h"
#include "platform/unique_fd.h"

namespace ps::idfile {

KeyState ReadKey(const std::filesystem::path& folder, Key* key) {
  if (folder.empty()) return KeyState::Unusable;  // no configuration folder: no key
  const std::filesystem::path file = folder / kKeyFileName;
  platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.IsOpen()) return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size != static_cast<off_t>(kKeyBytes)) {
    return KeyState::Unusable;
  }
  // A key someone else planted, or one others may read, protects nothing: refused.
  if (info.st_uid != ::getuid() || (info.st_mode & 077) != 0) return KeyState::Unusable;
  return ReadExactly(fd.get(), key->bytes.data(), key->bytes.size()) ? KeyState::Found
                                                                     : KeyState::Unusable;
}

namespace {

// Writes a fresh key and moves it into place. Found: this key is now the user's; Missing:
// another process put its key there first (read that one); Unusable: failed.
KeyState CreateKey(const std::filesystem::path& folder, Key* key) {
  randombytes_buf(key->bytes.data(), key->bytes.size());
  switch (platform::AtomicCreateFile(folder / kKeyFileName, key->bytes, 0600)) {
    case platform::AtomicCreateResult::Created:
      return KeyState::Found;
    case platform::AtomicCreateResult::AlreadyExists:
      return KeyState::Missing;
    case platform::AtomicCreateResult::Failed:
      break;
  }
  return KeyState::Unusable;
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
