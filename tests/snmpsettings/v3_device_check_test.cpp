// The SNMPv3 device check's translation of an ID file's authentication code into the SNMP
// component's protocol code.
#include "snmpsettings/v3_device_check.h"

#include <gtest/gtest.h>

namespace ps {
namespace {

TEST(V3DeviceCheck, AuthenticationCodeBecomesTheComponentsProtocolCode) {
  struct Case {
    int idFileCode;
    long protocol;
  };
  for (const Case& c : {
           Case{1, 2},  // HMAC-MD5
           Case{2, 3},  // HMAC-SHA
           Case{0, 0},  // anything else as the ID file holds it
           Case{3, 3},
           Case{4, 4},
           Case{-1, -1},
           Case{19, 19},
       }) {
    EXPECT_EQ(V3AuthProtocolOf(c.idFileCode), c.protocol) << "ID-file code " << c.idFileCode;
  }
}

}  // namespace
}  // namespace ps
