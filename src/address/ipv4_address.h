// An IPv4 address held as a value that may also be "no address": the bounds of the IPv4
// search range. A stored or typed range bound becomes an address only when its text is plain
// dotted decimal; anything else (an empty text, a host name, an IPv6 text, garbage) is kept
// as an invalid address, which the search settings then replace by the subnet range. Host
// names are never looked up: the text comes from the settings store, and a lookup would block
// the one thread the library runs on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "address/subnet_range.h"

namespace ps {

// The four octets of dotted-decimal text: exactly four fields of one to three digits, each
// 0..255, without a leading zero (except "0" itself), without blanks or anything else around
// them. nullopt for every other text.
std::optional<IPv4Octets> ParseIPv4Octets(std::string_view text);

class IPv4Address {
 public:
  // No address.
  IPv4Address() = default;
  explicit IPv4Address(const IPv4Octets& octets) : octets_(octets), valid_(true) {}
  // The address of dotted-decimal text (ParseIPv4Octets); no address for any other text.
  static IPv4Address FromText(std::string_view text);

  bool IsValid() const { return valid_; }
  // The octets, first octet first; 0.0.0.0 for no address.
  const IPv4Octets& Octets() const { return octets_; }
  // "%d.%d.%d.%d"; "" for no address.
  std::string PrintableText() const;

  bool operator==(const IPv4Address&) const = default;

 private:
  IPv4Octets octets_{};
  bool valid_ = false;
};

}  // namespace ps
