// The configuration folder and the user's home folder, from the environment and the user
// database.
#include "platform/config_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/debug_log.h"
#include "platform/own_files.h"

namespace ps::platform {
namespace {

// An unset variable and one set to nothing both give an empty string, so callers need only test
// empty().
std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::filesystem::path HomeFromUserDatabase() {
  // sysconf gives -1 when the system names no limit; the buffer is then 16384 bytes.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user id without an entry returns 0 but leaves result null, so both are checked. pw_dir
  // points into buffer, and the returned path copies it before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
      !result->pw_dir || !*result->pw_dir) {
    return {};
  }
  return result->pw_dir;
}

// Creates every missing level of the absolute path with mode 0700.
bool MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path level;
  for (const auto& part : folder) {
    level /= part;
    // For "/home/ann/.config" this tries "/", "/home", "/home/ann" and then the whole path; levels
    // already there give EEXIST and keep their mode.
    if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST also comes back for a plain file, so the end result must prove to be a folder; stat
  // follows a symbolic link to one.
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::filesystem::path UserProfileFolder() {
  std::string home = EnvironmentText("HOME");
  if (!home.empty()) return home;
  return HomeFromUserDatabase();
}

std::filesystem::path ConfigFolderPath() {
  std::error_code error;
  std::string own = EnvironmentText("PRINTSCOUT_HOME");
  // If absolute fails it returns an empty path, which ConfigFolder treats as having no folder.
  if (!own.empty()) return std::filesystem::absolute(own, error).lexically_normal();
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  std::filesystem::path xdg = EnvironmentText("XDG_CONFIG_HOME");
  if (xdg.is_absolute()) return (xdg / "printscout").lexically_normal();
  std::filesystem::path home = UserProfileFolder();
  if (home.empty()) return {};
  return (std::filesystem::absolute(home, error) / ".config" / "printscout").lexically_normal();
}

std::filesystem::path ConfigFolder() {
  std::filesystem::path folder = ConfigFolderPath();
  if (folder.empty() || !MakeFolders(folder)) return {};
  // Its files are trusted (the store, the ID-file key): a folder someone else may change is
  // not used.
  if (std::string problem = PrivateFolderProblem(folder); !problem.empty()) {
    OutputDebugStringA(("printscout: configuration folder refused: " + problem).c_str());
    return {};
  }
  return folder;
}

// With home "/home/ann", "%userprofile%/x" matches at 0, start moves to 13 and the tail "/x" is
// appended, giving "/home/ann/x". With no known home the token simply vanishes.
std::string ExpandUserProfile(std::string_view text) {
  static constexpr std::string_view kToken = "%USERPROFILE%";
  const std::string home = UserProfileFolder().string();
  std::string result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t found = std::string::npos;
    for (std::size_t at = start; at + kToken.size() <= text.size(); ++at) {
      if (EqualsIgnoreAsciiCase(text.substr(at, kToken.size()), kToken)) {
        found = at;
        break;
      }
    }
    if (found == std::string::npos) break;
    result.append(text.substr(start, found - start));
    result.append(home);
    // Scanning resumes after the token in text, so a token inside the inserted home is not
    // expanded again.
    start = found + kToken.size();
  }
  if (start < text.size()) result.append(text.substr(start));
  return result;
}

}  // namespace ps::platform
