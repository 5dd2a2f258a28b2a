// The caller-type table and the interactive allow-list.
#include "caller/caller_codes.h"

#include <algorithm>
#include <array>

namespace ps {

namespace {

struct CallerTypeRow {
  int nCallerCode;
  int nCallerType;
};

// Codes 19, 23, ..., 128 have type 3 like every code not listed; they stay in the table so
// that it names every caller code the system knows, and a change of one type is one edit.
constexpr std::array kCallerTypes = {
    CallerTypeRow{4, 1},   CallerTypeRow{5, 1},   CallerTypeRow{12, 2},  CallerTypeRow{21, 2},
    CallerTypeRow{19, 3},  CallerTypeRow{23, 3},  CallerTypeRow{28, 3},  CallerTypeRow{31, 3},
    CallerTypeRow{47, 3},  CallerTypeRow{88, 3},  CallerTypeRow{89, 3},  CallerTypeRow{91, 3},
    CallerTypeRow{92, 3},  CallerTypeRow{93, 3},  CallerTypeRow{94, 3},  CallerTypeRow{96, 3},
    CallerTypeRow{100, 3}, CallerTypeRow{101, 3}, CallerTypeRow{102, 3}, CallerTypeRow{103, 3},
    CallerTypeRow{124, 3}, CallerTypeRow{125, 3}, CallerTypeRow{126, 3}, CallerTypeRow{127, 3},
    CallerTypeRow{128, 3}, CallerTypeRow{137, 4}, CallerTypeRow{138, 4}, CallerTypeRow{139, 4},
    CallerTypeRow{140, 4}, CallerTypeRow{142, 4},
};
constexpr int kOtherCallerType = 3;

constexpr std::array kInteractiveAllowList = {4,  5,   12,  19,  21,  23,  28,  31,  47,  88,  89,
                                              96, 124, 125, 126, 127, 128, 137, 138, 139, 140, 142};
static_assert(kInteractiveAllowList.size() == 22);

}  // namespace

int CallerTypeOf(int nCallerCode) {
  for (const CallerTypeRow& row : kCallerTypes) {
    if (row.nCallerCode == nCallerCode) return row.nCallerType;
  }
  return kOtherCallerType;
}

bool IsInInteractiveAllowList(int nCallerCode) {
  return std::find(kInteractiveAllowList.begin(), kInteractiveAllowList.end(), nCallerCode) !=
         kInteractiveAllowList.end();
}

}  // namespace ps
