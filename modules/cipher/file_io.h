// Small POSIX file helpers of the cipher library: complete reads and reading a small file
// whole. Descriptors and whole-file writes come from the platform layer (platform/unique_fd.h,
// platform/atomic_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace ps::idfile {

bool ReadExactly(int fd, void* buffer, std::size_t size);

// The bytes of a regular file, when it has at most maxBytes; nullopt for a missing, larger or
// unreadable file, or one that is not a regular file.
std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::filesystem::path& file,
                                                       std::size_t maxBytes);

}  // namespace ps::idfile
