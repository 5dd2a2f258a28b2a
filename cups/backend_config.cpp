// The backend's configuration file (see backend_config.h).
#include "backend_config.h"

#include "backend_paths.h"

#include <charconv>
#include <cstdlib>

namespace ps::cups {
namespace {

constexpr int kMaxWaitSeconds = 10;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<int> IntegerOf(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Applies one key; "" when it was taken, else the problem.
std::string Apply(BackendConfig& config, std::string_view key, std::string_view value) {
  if (key == "caller") {
    const std::optional<int> code = IntegerOf(value);
    if (!code || *code < 0) return "caller must be a caller code (0 or more)";
    config.callerCode = code;
  } else if (key == "snmp") {
    const std::optional<int> mode = IntegerOf(value);
    if (!mode || (*mode != 1 && *mode != 3 && *mode != 13)) return "snmp must be 1, 3 or 13";
    config.versionMode = *mode;
  } else if (key == "id-file") {
    if (value.empty() || value.front() != '/') return "id-file must be an absolute path";
    config.idFile = std::string(value);
  } else if (key == "range") {
    if (value.empty()) return "range must not be empty";
    config.ranges.emplace_back(value);
  } else if (key == "wait") {
    const std::optional<int> seconds = IntegerOf(value);
    if (!seconds || *seconds < 1 || *seconds > kMaxWaitSeconds) {
      return "wait must be 1 to 10 seconds";
    }
    config.waitSeconds = *seconds;
  } else {
    return "unknown key \"" + std::string(key) + "\"";
  }
  return {};
}

}  // namespace

ParsedConfig ParseBackendConfig(std::string_view text) {
  ParsedConfig parsed;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    std::string problem;
    if (equals == std::string_view::npos) {
      problem = "not a \"key = value\" line";
    } else {
      problem =
          Apply(parsed.config, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
    }
    if (!problem.empty()) {
      // The key is ours; a value may be anything: show only its printable ASCII.
      std::string shown;
      for (const char c : problem) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
      parsed.problems.push_back("line " + std::to_string(number) + ": " + shown);
    }
  }
  return parsed;
}

std::string ConfigFileRefusal(const struct stat& status) {
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  if (status.st_uid != 0) return "is not owned by root";
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "may be written by others than root";
  return {};
}

std::string IdFileRefusal(const struct stat& status, gid_t lpGroup) {
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  if (status.st_uid != 0) return "is not owned by root";
  if ((status.st_mode & S_IRWXO) != 0) return "may be read or written by others";
  if ((status.st_mode & (S_IWGRP | S_IXGRP)) != 0) return "may be written by its group";
  if ((status.st_mode & S_IRGRP) != 0 && status.st_gid != lpGroup && status.st_gid != 0) {
    return "may be read by a group other than lp";
  }
  return {};
}

std::string BackendConfigPath() {
  if (const char* path = std::getenv("PRINTSCOUT_CUPS_CONF"); path != nullptr && *path != '\0') {
    return path;
  }
  return BackendPathsBeside(OwnFolder()).config.string();
}

}  // namespace ps::cups
