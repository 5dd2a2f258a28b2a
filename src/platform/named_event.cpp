// Named events as exclusive flock()s on files of the user's runtime folder. A lock goes
// with its open file description, so it ends when the holder closes it, exits or dies;
// the files themselves stay (removing a lock file races with its next user).
#include "platform/named_event.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/hex_text.h"

namespace ps::platform {
namespace {

constexpr std::size_t kMaxFileName = 240;

// A folder of the user's own that nobody else can write: anything else is refused.
bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 022) == 0;
}

bool MakePrivateFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(folder);
}

// $XDG_RUNTIME_DIR/printscout, or /tmp/printscout-<uid> when there is no runtime folder.
std::filesystem::path EventFolder(bool create) {
  std::filesystem::path folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    folder = std::filesystem::path(runtime) / "printscout";
  } else {
    folder = "/tmp/printscout-" + std::to_string(getuid());
  }
  if (create) return MakePrivateFolder(folder) ? folder : std::filesystem::path();
  return IsPrivateFolder(folder) ? folder : std::filesystem::path();
}

// The event's file name: letters, digits, '_', '-' and '.' stand for themselves (but a
// leading '.'), every other byte is %XX, so no name can leave the folder. Names are
// case-sensitive, as kernel object names are on Windows.
std::string FileNameOf(std::string_view name) {
  std::string file;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-' || (c == '.' && i > 0);
    if (plain) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      AppendHexByte(file, c, HexLetters::Upper);
    }
  }
  return file + ".event";
}

std::filesystem::path EventFile(std::string_view name, bool create) {
  if (name.empty()) return {};
  std::string file = FileNameOf(name);
  if (file.size() > kMaxFileName) return {};
  std::filesystem::path folder = EventFolder(create);
  return folder.empty() ? folder : folder / file;
}

}  // namespace

NamedEvent::CreateResult NamedEvent::Create(std::string_view name) {
  Close();
  std::filesystem::path file = EventFile(name, /*create=*/true);
  if (file.empty()) return CreateResult::Failed;
  UniqueFd fd(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.IsOpen()) return CreateResult::Failed;
  // Exists() holds a shared lock for an instant; a conflict with only such probes is
  // waited out, a conflict with a holder is "already exists".
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      fd_ = std::move(fd);
      return CreateResult::Created;
    }
    if (errno != EWOULDBLOCK) break;
    if (flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
      return errno == EWOULDBLOCK ? CreateResult::AlreadyExists : CreateResult::Failed;
    }
    flock(fd.get(), LOCK_UN);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return CreateResult::Failed;
}

bool NamedEvent::Exists(std::string_view name) {
  std::filesystem::path file = EventFile(name, /*create=*/false);
  if (file.empty()) return false;
  const UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.IsOpen()) return false;
  // A shared lock cannot be had while a holder keeps its exclusive one; when it can be had,
  // nobody holds the name and the probe lets go at once.
  return flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace ps::platform
