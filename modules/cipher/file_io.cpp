// POSIX file helpers of the cipher library.
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace ps::idfile {

// Loops because read may return fewer bytes than asked. End of file or an error before size bytes
// gives false, with the buffer possibly partly filled; size 0 gives true without reading.
bool ReadExactly(int fd, void* buffer, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t got = ::read(fd, out, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::filesystem::path& file,
                                                       std::size_t maxBytes) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, so the S_ISREG
  // check below gets to refuse it.
  platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    return std::nullopt;
  }
  // Read one byte more than allowed, so a file that grew since fstat is refused too.
  std::vector<std::uint8_t> bytes(maxBytes + 1);
  std::size_t total = 0;
  while (total < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + total, bytes.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  // With maxBytes 10 the buffer holds 11: a 10-byte file stops at total 10, a longer one reaches
  // 11 and is refused.
  if (total > maxBytes) return std::nullopt;
  bytes.resize(total);
  return bytes;
}

}  // namespace ps::idfile
