// Owner and mode checks of trusted folders and files, with ssh-like messages.
#include "platform/own_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ps::platform {
namespace {

// Judges a folder or file by its type, owner and mode bits and words any refusal for the user.
// Both checks stop at the first problem, so one message comes back, and the permissions are looked
// at only once type and owner are right.
std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::string PrivateFolderProblem(const std::filesystem::path& folder) {
  struct stat info {};
  const std::string shown = folder.string();
  if (stat(folder.c_str(), &info) != 0) return shown + " cannot be used: it does not exist";
  if (!S_ISDIR(info.st_mode)) return shown + " is not a folder";
  if (info.st_uid != getuid()) {
    return shown + " belongs to another user (uid " + std::to_string(info.st_uid) +
           "): remove it or give it to yourself (chown)";
  }
  // 022 covers the write bits of group and others: 0755 passes, while 0775 leaves 020 and is
  // refused.
  if ((info.st_mode & 022) != 0) {
    return "the permissions " + Octal(info.st_mode) + " of " + shown +
           " let others change it: run chmod go-w " + shown;
  }
  return {};
}

std::string OwnFileProblem(const std::filesystem::path& file, bool privateToOwner) {
  struct stat info {};
  const std::string shown = file.string();
  // lstat examines the link itself; stat would follow it, and the symbolic-link test below could
  // never match.
  if (lstat(file.c_str(), &info) != 0) return {};  // missing: it is made anew
  if (S_ISLNK(info.st_mode)) return shown + " is a symbolic link: remove it";
  if (!S_ISREG(info.st_mode)) return shown + " is not a regular file";
  if (info.st_uid != getuid()) {
    return shown + " belongs to another user (uid " + std::to_string(info.st_uid) + "): remove it";
  }
  // Any group or other bit counts here, so 0640 is refused (040 remains) and 0600 passes.
  if (privateToOwner && (info.st_mode & 077) != 0) {
    return "the permissions " + Octal(info.st_mode) + " of " + shown +
           " are too open (others may read it): run chmod 600 " + shown;
  }
  return {};
}

}  // namespace ps::platform
