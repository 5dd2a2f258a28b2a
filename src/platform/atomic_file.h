// Whole-file writes that neither a crash nor a reader ever sees half done: the bytes go to a
// temporary file in the target's folder, which is flushed to disk and renamed into place;
// then the folder is flushed too, so that the rename itself lasts. A reader sees the old file
// or the new one, never a part, and a failure leaves the old file as it was and no temporary
// file behind. A symbolic link at the target is replaced, not followed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace ps::platform {

// Replaces file with the bytes; the new file gets mode (permission bits, as given: the umask
// does not apply). False on any failure.
bool AtomicWriteFile(const std::filesystem::path& file, std::string_view bytes, mode_t mode);
bool AtomicWriteFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                     mode_t mode);

enum class AtomicCreateResult { Created, AlreadyExists, Failed };

// As AtomicWriteFile, but only where there is no file yet: a file already there (or put
// there by another process at the same moment) stays as it is (AlreadyExists).
AtomicCreateResult AtomicCreateFile(const std::filesystem::path& file,
                                    std::span<const std::uint8_t> bytes, mode_t mode);

// Copies the regular file `from` over `to` (CopyFileA without "fail if exists"). The copy
// gets mode when one is given, else the mode of `from`. A file copied onto itself stays as it
// is. False when `from` is not a regular file that can be read, or `to` cannot be written.
bool AtomicCopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::optional<mode_t> mode = std::nullopt);

// Flushes a folder's entries to disk (after a rename into it); failures are ignored.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace ps::platform
