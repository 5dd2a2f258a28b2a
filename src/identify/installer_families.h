// Which controller families each installer caller code stands for, and how the installer
// report recognises a family from a device's sysObjectID. The tests are the rows of the
// device identification's classification table, except that Spruce is only P.28 and Willow only
// P.29 (P = the enterprise prefix 1.3.6.1.4.1.271828.2.3), the PC-based models are never
// recognised, and a device is tried against every family of its caller, so the order of the tests
// does not matter.
#pragma once

#include <span>
#include <string_view>

#include "identify/controller_family.h"

namespace ps {

// The families the caller code reports; empty for a code the installer table does not list.
std::span<const ControllerFamily> InstallerFamiliesOf(int callerCode);

// The installer's test of one family against a sysObjectID text (dotted, no leading dot): the
// rows of the classification table (controller_classification.h) that the installer uses.
bool IsInstallerFamily(ControllerFamily family, std::string_view sysObjectId);

// True when the sysObjectID passes the test of at least one family of the caller code.
bool IsReportedForCaller(int callerCode, std::string_view sysObjectId);

}  // namespace ps
