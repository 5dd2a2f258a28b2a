// The six "Last Selected" values the discovery dialog leaves for the calling program after OK,
// read back from the store (the dialog command prints them; add-queue makes a queue of them).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "discovery/selection_hand_over.h"

namespace ps::cli {

// The six values, in the order OK writes them.
inline constexpr std::array kHandOverValueNames = {kLastSelectedIp,          kLastSelectedName,
                                                   kLastSelectedLocation,    kLastSelectedModel,
                                                   kLastSelectedSnmpVersion, kLastSelectedPort};

struct HandOverValue {
  const char* name;
  std::optional<std::string> text;  // nullopt: no such value
};

using HandOverValues = std::array<HandOverValue, kHandOverValueNames.size()>;

// The values as the store holds them now; every text nullopt when there is no hand-over key.
// A store that cannot be read (it is refused, or is no printscout store) sets `failure` to one
// line saying why, and every text is nullopt; `failure` is left alone otherwise.
HandOverValues ReadHandOverValues(std::string& failure);

// The text of the named value; "" when it is absent.
std::string HandOverText(const HandOverValues& values, const char* name);

}  // namespace ps::cli
