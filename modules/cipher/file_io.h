// Small POSIX file helpers of the cipher library: an owned descriptor, complete reads and
// writes, and replacing a file whole through a temporary file and a rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace ps::idfile {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Closes now; false when the close reports an error (a late write error shows here).
  bool Close();

 private:
  int fd_;
};

bool ReadExactly(int fd, void* buffer, std::size_t size);
bool WriteAll(int fd, const void* data, std::size_t size);

// The bytes of a regular file, when it has at most maxBytes; nullopt for a missing, larger or
// unreadable file, or one that is not a regular file.
std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::filesystem::path& file,
                                                       std::size_t maxBytes);

// Replaces file with the bytes, mode 0600: written to a temporary file in the same folder,
// flushed to disk and renamed over file, so a reader sees the old file or the new one and
// never a part. False (and file unchanged) on any failure.
bool ReplaceFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// Flushes a folder's entries (after a rename into it); failures are ignored.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace ps::idfile
