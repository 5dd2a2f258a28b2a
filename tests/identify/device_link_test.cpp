// The device link's text: IPv4 and IPX addresses as they are, IPv6 between brackets, an
// interface scope written "%25" with the zone encoded as a URL wants it.
#include "identify/device_link.h"

#include <gtest/gtest.h>

namespace ps {
namespace {

TEST(DeviceLink, TextForEachKindOfAddress) {
  struct Case {
    const char* address;
    const char* link;
  };
  for (const Case& c : {
           Case{"192.0.2.7", "http://192.0.2.7:8080"},
           Case{"2001:db8:51::7", "http://[2001:db8:51::7]:8080"},
           Case{"2001:0DB8:0000:0000:0000:0000:0000:0007",
                "http://[2001:0DB8:0000:0000:0000:0000:0000:0007]:8080"},
           Case{"::ffff:192.0.2.7", "http://[::ffff:192.0.2.7]:8080"},
           Case{"fe80::1%eth0", "http://[fe80::1%25eth0]:8080"},
           Case{"fe80::1%25", "http://[fe80::1%2525]:8080"},
           Case{"fe80::a:b%en p/1", "http://[fe80::a:b%25en%20p%2F1]:8080"},
           Case{"fe80::1%", "http://[fe80::1%25]:8080"},
           // An IPX address has one colon: not IPv6.
           Case{"00000000:0000C0A80101", "http://00000000:0000C0A80101:8080"},
           Case{"", "http://:8080"},
       }) {
    EXPECT_EQ(DeviceLinkText(c.address), c.link) << c.address;
  }
}

}  // namespace
}  // namespace ps
