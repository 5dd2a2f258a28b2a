// The temporary-file-and-rename writes of atomic_file.h.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>  // renameat2
#include <string>

#include "platform/unique_fd.h"

namespace ps::platform {
namespace {

// write() may take only part of the data: if it accepts 60 of 100 bytes, the view shrinks to the
// last 40 and the loop goes on. An interrupted call is repeated with the same bytes, and a result
// of 0 counts as failure, since retrying it could loop forever.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool CopyContents(int from, int to) {
  std::array<char, 64 * 1024> buffer;
  while (true) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      return false;
    }
  }
}

// A bare name such as "a.txt" has an empty parent path, which could not be opened as a folder, so
// "." stands in for it.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Writes a temporary file beside `file` with fill(fd), gives it mode and flushes it to disk.
// Its path, or nullopt (and nothing left behind) when any step fails.
template <typename Fill>
std::optional<std::string> WriteTemporary(const std::filesystem::path& file, mode_t mode,
                                          Fill fill) {
  if (file.filename().empty()) return std::nullopt;
  // The temporary file sits in the target's folder because rename() cannot cross file systems. For
  // "data/a.bin" the pattern is "data/.a.bin.XXXXXX"; mkostemp replaces the six X's inside this
  // string, which then holds the real name.
  std::string temporary = (FolderOf(file) / ("." + file.filename().string() + ".XXXXXX")).string();
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));  // O_EXCL, mode 0600 until fchmod
  if (!fd.IsOpen()) return std::nullopt;
  // The contents must reach the disk before the rename, or a crash could leave the final name on
  // an incomplete file. fchmod sets the mode exactly, unaffected by the umask.
  bool written = ::fchmod(fd.get(), mode) == 0 && fill(fd.get()) && ::fsync(fd.get()) == 0;
  // Closing can report a write error that came late, so its failure also discards the file.
  if (!fd.Close()) written = false;
  if (!written) {
    ::unlink(temporary.c_str());
    return std::nullopt;
  }
  return temporary;
}

// Renames the temporary file over file and flushes the folder; removes it when that fails.
bool MoveIntoPlace(const std::string& temporary, const std::filesystem::path& file) {
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename has already succeeded here, so a folder that cannot be flushed does not change the
  // result.
  SyncFolder(FolderOf(file));
  return true;
}

// Moves from onto to unless to exists; false with errno EEXIST when it does.
bool MoveIntoPlaceUnlessPresent(const std::string& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // Only these two errors mean that the flag or the call is unsupported. Others, EEXIST among
  // them, go back to the caller in errno.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a hard link has the same "only if absent" rule.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

bool AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
  std::optional<std::string> temporary =
      WriteTemporary(file, mode, [bytes](int fd) { return WriteAll(fd, bytes); });
  return temporary && MoveIntoPlace(*temporary, file);
}

bool AtomicWriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                     mode_t mode) {
  return AtomicWriteFile(
      file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode);
}

AtomicCreateResult AtomicCreateFile(const std::filesystem::path& file,
                                    std::span<const std::uint8_t> bytes, mode_t mode) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::optional<std::string> temporary =
      WriteTemporary(file, mode, [text](int fd) { return WriteAll(fd, text); });
  if (!temporary) return AtomicCreateResult::Failed;
  if (MoveIntoPlaceUnlessPresent(*temporary, file)) {
    SyncFolder(FolderOf(file));
    return AtomicCreateResult::Created;
  }
  // Saved first because the unlink below may overwrite errno, which decides between AlreadyExists
  // and Failed.
  const int error = errno;
  ::unlink(temporary->c_str());
  return error == EEXIST ? AtomicCreateResult::AlreadyExists : AtomicCreateResult::Failed;
}

bool AtomicCopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::optional<mode_t> mode) {
  UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.IsOpen()) return false;
  struct stat info {};
  // Checking the open descriptor rather than the path ensures that the file examined is the one
  // copied. A directory can also be opened for reading, so the type test is needed.
  if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::optional<std::string> temporary =
      WriteTemporary(to, mode.value_or(info.st_mode & 07777),
                     [&source](int fd) { return CopyContents(source.get(), fd); });
  return temporary && MoveIntoPlace(*temporary, to);
}

// A rename or link changes the folder, not the file, so the new name needs this separate flush to
// survive a crash. It is best effort: failures are not reported.
void SyncFolder(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.IsOpen()) ::fsync(fd.get());
}

}  // namespace ps::platform
