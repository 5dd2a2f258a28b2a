// The profile calls of profile_file.h: reading a file whole, and rewriting it under a lock
// through a temporary file that is renamed into place, so that a reader sees the old or the
// new file and never a half-written one, and two writers never lose each other's change.
#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/config_folder.h"
#include "platform/profile_document.h"
#include "platform/unique_fd.h"

namespace ps::platform {
namespace {

// A larger file is not a profile file of ours: it is neither read nor rewritten.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;

// A bare file name lives in the configuration folder (Windows puts it in its own folder);
// a symbolic link is followed, so that a rewrite replaces the file it points to.
std::filesystem::path ResolveProfilePath(const char* lpFileName) {
  if (lpFileName == nullptr || *lpFileName == '\0') return {};
  std::filesystem::path path(lpFileName);
  if (std::string_view(lpFileName).find('/') == std::string_view::npos) {
    std::filesystem::path folder = ConfigFolder();
    if (folder.empty()) return {};
    path = folder / path;
  }
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    if (!error) return target;
  }
  return path;
}

bool ReadAll(int fd, std::string* bytes) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
    return false;
  }
  bytes->clear();
  char buffer[65536];
  while (true) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->append(buffer, static_cast<std::size_t>(got));
    if (bytes->size() > static_cast<std::size_t>(kMaxFileSize)) return false;
  }
}

// The parsed file; nullopt when it does not exist or cannot be read.
std::optional<ProfileDocument> LoadDocument(const std::filesystem::path& path) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::string bytes;
  if (fd.get() < 0 || !ReadAll(fd.get(), &bytes)) return std::nullopt;
  return ProfileDocument::Parse(bytes);
}

enum class Edit { SetValue, DeleteKey, DeleteSection, RewriteSection };

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Opens the file and locks it; a new file (mode 0600) only when create is set. Retries when
// another writer replaced the file between the open and the lock.
LONG OpenLocked(const std::filesystem::path& path, bool create, UniqueFd* locked) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 && errno == ENOENT) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      fd = UniqueFd(open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (fd.get() < 0 && errno == EEXIST) continue;
    }
    if (fd.get() < 0) return ERROR_ACCESS_DENIED;
    while (flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return ERROR_ACCESS_DENIED;
    }
    struct stat opened {
    }, current{};
    if (fstat(fd.get(), &opened) != 0) return ERROR_ACCESS_DENIED;
    if (stat(path.c_str(), &current) == 0 && current.st_dev == opened.st_dev &&
        current.st_ino == opened.st_ino) {
      *locked = UniqueFd(fd.release());
      return ERROR_SUCCESS;
    }
  }
  return ERROR_ACCESS_DENIED;
}

BOOL EditFile(const std::filesystem::path& path, Edit edit, const char* lpAppName,
              const char* lpKeyName, const char* lpString, const KeyValues* keyValues = nullptr) {
  UniqueFd locked(-1);
  LONG opened = OpenLocked(path, edit == Edit::SetValue || edit == Edit::RewriteSection, &locked);
  // Deleting from a file that is not there is done already.
  if (opened == ERROR_FILE_NOT_FOUND) return TRUE;
  if (opened != ERROR_SUCCESS) return FALSE;
  std::string bytes;
  if (!ReadAll(locked.get(), &bytes)) return FALSE;
  ProfileDocument document = ProfileDocument::Parse(bytes);
  switch (edit) {
    case Edit::SetValue:
      if (!document.SetValue(lpAppName, lpKeyName, lpString)) return FALSE;
      break;
    case Edit::DeleteKey:
      document.DeleteKey(lpAppName, lpKeyName);
      break;
    case Edit::DeleteSection:
      document.DeleteSection(lpAppName);
      break;
    case Edit::RewriteSection:
      document.DeleteSection(lpAppName);
      for (const auto& [key, value] : *keyValues) {
        if (!document.SetValue(lpAppName, key, value)) return FALSE;  // nothing written yet
      }
      break;
  }
  std::string rewritten = document.Serialize();
  if (rewritten == bytes) return TRUE;
  struct stat info {};
  if (fstat(locked.get(), &info) != 0) return FALSE;
  return AtomicWriteFile(path, rewritten, info.st_mode & 07777) ? TRUE : FALSE;
}

// Copies a list in the Win32 list form: each name NUL-terminated, one more NUL at the end.
// When the buffer is too small the last name that fits is cut and followed by two NULs, and
// the result is nSize - 2.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD nSize) {
  if (buffer == nullptr || nSize == 0) return 0;
  if (nSize == 1) {
    buffer[0] = '\0';
    return 0;
  }
  std::size_t at = 0;
  for (const auto& name : names) {
    if (at + name.size() + 1 > nSize - 1) {
      // The names so far may fill the buffer up to its last byte: then nothing more fits.
      std::size_t room = at < nSize - 2 ? nSize - 2 - at : 0;
      std::memcpy(buffer + at, name.data(), room);
      buffer[nSize - 2] = '\0';
      buffer[nSize - 1] = '\0';
      return nSize - 2;
    }
    std::memcpy(buffer + at, name.data(), name.size());
    at += name.size();
    buffer[at++] = '\0';
  }
  buffer[at] = '\0';
  if (at == 0) buffer[1] = '\0';
  return static_cast<DWORD>(at);
}

DWORD CopyText(std::string_view text, char* buffer, DWORD nSize) {
  if (buffer == nullptr || nSize == 0) return 0;
  std::size_t length = std::min<std::size_t>(text.size(), nSize - 1);
  if (length) std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<DWORD>(length);
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                               char* lpReturnedString, DWORD nSize, const char* lpFileName) {
  if (lpReturnedString == nullptr || nSize == 0) return 0;
  if (lpAppName == nullptr) {
    return GetPrivateProfileSectionNamesA(lpReturnedString, nSize, lpFileName);
  }
  std::filesystem::path path = ResolveProfilePath(lpFileName);
  std::optional<ProfileDocument> document;
  if (!path.empty()) document = LoadDocument(path);
  if (lpKeyName == nullptr) {
    std::optional<std::vector<std::string>> keys;
    if (document) keys = document->KeyNames(lpAppName);
    return CopyList(keys ? *keys : std::vector<std::string>(), lpReturnedString, nSize);
  }
  if (document) {
    if (auto value = document->Value(lpAppName, lpKeyName)) {
      return CopyText(*value, lpReturnedString, nSize);
    }
  }
  // Windows drops trailing blanks from the default.
  std::string_view fallback = lpDefault ? std::string_view(lpDefault) : std::string_view();
  while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) {
    fallback.remove_suffix(1);
  }
  return CopyText(fallback, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesA(char* lpszReturnBuffer, DWORD nSize, const char* lpFileName) {
  if (lpszReturnBuffer == nullptr || nSize == 0) return 0;
  std::filesystem::path path = ResolveProfilePath(lpFileName);
  std::optional<ProfileDocument> document;
  if (!path.empty()) document = LoadDocument(path);
  return CopyList(document ? document->SectionNames() : std::vector<std::string>(),
                  lpszReturnBuffer, nSize);
}

BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                const char* lpFileName) {
  if (lpAppName == nullptr) return FALSE;
  std::filesystem::path path = ResolveProfilePath(lpFileName);
  if (path.empty()) return FALSE;
  if (lpKeyName == nullptr) return EditFile(path, Edit::DeleteSection, lpAppName, nullptr, nullptr);
  if (lpString == nullptr) return EditFile(path, Edit::DeleteKey, lpAppName, lpKeyName, nullptr);
  return EditFile(path, Edit::SetValue, lpAppName, lpKeyName, lpString);
}

BOOL RewritePrivateProfileSection(const char* lpAppName, const KeyValues& keyValues,
                                  const char* lpFileName) {
  if (lpAppName == nullptr) return FALSE;
  std::filesystem::path path = ResolveProfilePath(lpFileName);
  if (path.empty()) return FALSE;
  return EditFile(path, Edit::RewriteSection, lpAppName, nullptr, nullptr, &keyValues);
}

}  // namespace ps::platform
