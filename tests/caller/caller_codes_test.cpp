// The caller-type table and the interactive allow-list.
#include <gtest/gtest.h>

#include <set>

#include "caller/caller_codes.h"

namespace ps {
namespace {

TEST(CallerCodes, CallerTypeTable) {
  struct Case {
    int callerCode;
    int callerType;
  };
  // Type 3 is also the fallback, so its rows cannot tell a listed code from an unknown one. The
  // rows for types 1, 2 and 4 do fail when a code drops out of its table.
  const Case cases[] = {
      {4, 1},
      {5, 1},
      {12, 2},
      {21, 2},
      {19, 3},
      {23, 3},
      {28, 3},
      {31, 3},
      {47, 3},
      {88, 3},
      {89, 3},
      {91, 3},
      {92, 3},
      {93, 3},
      {94, 3},
      {96, 3},
      {100, 3},
      {101, 3},
      {102, 3},
      {103, 3},
      {124, 3},
      {125, 3},
      {126, 3},
      {127, 3},
      {128, 3},
      {137, 4},
      {138, 4},
      {139, 4},
      {140, 4},
      {142, 4},
      // Codes in no table have type 3.
      {141, 3},
      {0, 3},
      {-1, 3},
      {1, 3},
      {6, 3},
      {129, 3},
      {134, 3},
      {136, 3},
      {143, 3},
      {2147483647, 3},
      {-2147483647 - 1, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallerTypeOf(c.callerCode), c.callerType) << "caller code " << c.callerCode;
  }
}

TEST(CallerCodes, InteractiveAllowListHoldsExactlyThe22Codes) {
  const std::set<int> allowed = {4,  5,   12,  19,  21,  23,  28,  31,  47,  88,  89,
                                 96, 124, 125, 126, 127, 128, 137, 138, 139, 140, 142};
  // A set swallows duplicates, so a code typed twice above would show here as a size below 22.
  ASSERT_EQ(allowed.size(), 22u);
  // The loop runs past both ends of the list, 4 and 142, so a code allowed by mistake is found as
  // well as one that is missing.
  for (int code = -5; code <= 300; ++code) {
    EXPECT_EQ(IsInInteractiveAllowList(code), allowed.count(code) == 1) << "caller code " << code;
  }
  // Installer-only codes have a caller type but may not open the dialog; 141 is in neither.
  for (int code : {91, 92, 93, 94, 100, 101, 102, 103, 141}) {
    EXPECT_FALSE(IsInInteractiveAllowList(code)) << code;
  }
}

}  // namespace
}  // namespace ps
