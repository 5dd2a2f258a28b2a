// The CUPS backend's configuration, <sysconfdir>/printscout/cups.conf (docs/cups.md): which
// printers it lists and how long it searches. "key = value" lines; '#' starts a comment line;
// blank lines are skipped. Keys:
//   caller = N        list only the families caller code N searches by default (without the
//                     key: every family and PC-based model)
//   snmp = 1|3|13     SNMP version 1/2c, SNMPv3, or both (default 13: SNMPv3 needs id-file)
//   id-file = PATH    the ID file with the SNMPv3 credentials
//   range = FROM-TO   a remote IPv4 or IPv6 range to search (repeatable)
//   wait = SECONDS    each search pass's wait, 1 to 10 (default 3)
// The file is root's: one that another user owns, or that group or others may write, is
// refused. The ID file holds secrets: it must be root's and readable by root and the lp group
// only (cups-deviced runs the backend as lp).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ps::cups {

struct BackendConfig {
  std::optional<int> callerCode;
  int versionMode = 13;
  std::string idFile;
  std::vector<std::string> ranges;
  int waitSeconds = 3;
};

struct ParsedConfig {
  BackendConfig config;
  // One line each ("line 3: unknown key \"x\""): the line is skipped, the rest is used.
  std::vector<std::string> problems;
};

ParsedConfig ParseBackendConfig(std::string_view text);

// Why the configuration file of this status may not be used ("" when it may): not a regular
// file, not owned by root, or writable by group or others.
std::string ConfigFileRefusal(const struct stat& status);
// Why the ID file of this status may not be used ("" when it may): not a regular file, not
// owned by root, any access for others, or group access other than reading by group
// `lpGroup` (or root's group).
std::string IdFileRefusal(const struct stat& status, gid_t lpGroup);

// The configuration path: $PRINTSCOUT_CUPS_CONF when set (tests), else the installed one
// (backend_paths.h); "" for a backend that is not installed.
std::string BackendConfigPath();

}  // namespace ps::cups
