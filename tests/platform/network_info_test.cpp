// The Linux backend's interface names: what a link-local address's "%interface" may name.
// Only reads the list; sends nothing.
#include <net/if.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/network_info.h"

namespace ps::platform {
namespace {

TEST(SystemNetworkInfo, NamesEveryInterfaceWithItsIndex) {
  const std::vector<NamedInterface> names = SystemNetworkInfo().InterfaceNames();
  // Every network namespace has its loopback interface.
  const auto loopback = std::ranges::find(names, std::string("lo"), &NamedInterface::name);
  ASSERT_NE(loopback, names.end());
  EXPECT_EQ(loopback->index, if_nametoindex("lo"));
  for (const NamedInterface& known : names) {
    EXPECT_EQ(if_nametoindex(known.name.c_str()), known.index) << known.name;
  }
}

}  // namespace
}  // namespace ps::platform
