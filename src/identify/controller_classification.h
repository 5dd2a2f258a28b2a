// The classification of a device by its sysObjectID: one table of 19 rows, tried top to
// bottom by the device identification (the first row that matches decides) and per family by
// the installer report (which skips the rows it does not use). "Equals" compares the whole
// text without regard to case, "contains" is a plain substring search.
//
// The first three rows are the PC-based controllers behind a Windows agent
// (1.3.6.1.4.1.311.1.1.3.1.2) or net-snmp's agent on Linux (1.3.6.1.4.1.8072.3.2.10): the
// controller model object tells a QV7720 (the two model names of language strings 67 and 68)
// from a QV7730 ("QV-7730"); a Windows agent that is neither, or has no model object, is an
// XR2, a net-snmp agent that is neither matches nothing.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "identify/controller_family.h"

namespace ps {

inline constexpr std::string_view kWindowsAgentId = "1.3.6.1.4.1.311.1.1.3.1.2";
inline constexpr std::string_view kNetSnmpAgentId = "1.3.6.1.4.1.8072.3.2.10";

enum class SysObjectIdTest { Equals, Contains };

// What the controller model must be for the row to match.
enum class ModelTest {
  None,         // not looked at
  QV7720Names,  // language string 67 or 68
  QV7730Name,   // "QV-7730"
};

// The name object a device of the row is read with: as it stands, or with ".1" appended.
enum class NameObject { Plain, WithSuffix };

struct ClassificationRow {
  SysObjectIdTest test;
  std::array<std::string_view, 2> ids;  // an empty second id: one identifier only
  ModelTest model;
  ControllerFamily family;
  NameObject nameObject;
  // Whether the installer report recognises the family by this row: not the PC-based models,
  // and Spruce and Willow only by their first identifiers.
  bool usedByInstaller;
};

// The 19 rows, in the order the identification tries them.
std::span<const ClassificationRow> ClassificationTable();

// The texts of language strings 67 and 68: the two model names of a QV7720.
struct QV7720ModelNames {
  std::string first;
  std::string second;
};

// The outcome of a match: the family and the name object to read.
struct DeviceClass {
  ControllerFamily family;
  NameObject nameObject;
};

// True when the device's controller model is needed to classify it: its sysObjectID is one of
// the two agent identifiers.
bool NeedsControllerModel(std::string_view sysObjectId);

// The first row that matches. controllerModel is the model object's text, nullopt when it
// was not read or the read failed (the model rows then do not match). nullopt: no row
// matches, the device is dropped.
std::optional<DeviceClass> ClassifyDevice(std::string_view sysObjectId,
                                          std::optional<std::string_view> controllerModel,
                                          const QV7720ModelNames& qv7720Names);

// The installer's test of one family: true when a row of the family that the installer uses
// matches the sysObjectID (model rows are never used there).
bool MatchesInstallerRow(ControllerFamily family, std::string_view sysObjectId);

}  // namespace ps
