// Value texts of SNMP variable bindings (see value_text.h).
#include "snmp/value_text.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/display_text.h"

namespace ps::snmp {

namespace {

// Bounds both directions: ParseOid refuses a longer text, while ValueText cuts a longer OBJECT
// IDENTIFIER value to this many parts.
constexpr std::size_t kMaxSubIds = 128;  // MAX_OID_LEN

// The cast keeps the low 32 bits of each part, since net-snmp's oid type can be wider than an SNMP
// sub-identifier. A count of 0 gives an empty text.
std::string Dotted(const oid* subIds, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += '.';
    text += std::to_string(static_cast<std::uint32_t>(subIds[i]));
  }
  return text;
}

// Reads an integer value the way net-snmp stores it; the length check keeps a short value
// from being read past its end.
std::optional<long> IntegerValue(const variable_list& binding) {
  if (binding.val.integer == nullptr || binding.val_len < sizeof(long)) return std::nullopt;
  return *binding.val.integer;
}

std::optional<std::uint64_t> Counter64Value(const variable_list& binding) {
  if (binding.val.counter64 == nullptr || binding.val_len < sizeof(counter64)) {
    return std::nullopt;
  }
  // net-snmp keeps the two halves in fields that can be wider than 32 bits, so each is masked
  // before they are joined: high 1 and low 2 give 4294967298.
  return (static_cast<std::uint64_t>(binding.val.counter64->high & 0xFFFFFFFFu) << 32) |
         (binding.val.counter64->low & 0xFFFFFFFFu);
}

}  // namespace

std::optional<OidSubIds> ParseOid(std::string_view text) {
  // Only one leading dot is dropped: "." is then empty and refused, and "..1" fails below on its
  // empty first part.
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  OidSubIds subIds;
  while (true) {
    const auto dot = text.find('.');
    const auto part = text.substr(0, dot);
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit value, so the range
    // check below is exact. The length counts leading zeros too. A trailing dot, as in "1.3.",
    // leaves an empty last part and is refused here.
    if (part.empty() || part.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars stops without an error at the first character that is no digit, so "12a" is
    // caught only by comparing ptr with the end of the part.
    if (ec != std::errc() || ptr != part.data() + part.size() || value > 0xFFFFFFFFull) {
      return std::nullopt;
    }
    subIds.push_back(static_cast<std::uint32_t>(value));
    if (subIds.size() > kMaxSubIds) return std::nullopt;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return subIds;
}

std::string OidText(const OidSubIds& subIds) {
  std::string text;
  for (std::size_t i = 0; i < subIds.size(); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(subIds[i]);
  }
  return text;
}

std::optional<std::string> ValueText(const variable_list& binding) {
  switch (binding.type) {
    case ASN_OCTET_STR:
    case ASN_BIT_STR:
    case ASN_OPAQUE:
      // Tested before the pointer: a string of length zero is an answer with an empty text, not a
      // missing one.
      if (binding.val_len == 0) return std::string();
      if (binding.val.string == nullptr) return std::nullopt;
      return std::string(reinterpret_cast<const char*>(binding.val.string), binding.val_len);
    case ASN_OBJECT_ID:
      if (binding.val.objid == nullptr) return std::nullopt;
      // val_len counts bytes, not sub-identifiers, hence the division.
      return Dotted(binding.val.objid, std::min(binding.val_len / sizeof(oid), kMaxSubIds));
    case ASN_INTEGER: {
      const auto value = IntegerValue(binding);
      if (!value) return std::nullopt;
      return std::to_string(*value);
    }
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
    case ASN_UINTEGER: {
      const auto value = IntegerValue(binding);
      if (!value) return std::nullopt;
      // The value is read through a signed long; where that has 32 bits, 4294967295 arrives as -1,
      // and the cast turns it back.
      return std::to_string(static_cast<std::uint32_t>(*value));
    }
    case ASN_COUNTER64:
#ifdef NETSNMP_WITH_OPAQUE_SPECIAL_TYPES
    case ASN_OPAQUE_COUNTER64:
    case ASN_OPAQUE_U64:
#endif
    {
      const auto value = Counter64Value(binding);
      if (!value) return std::nullopt;
      return std::to_string(*value);
    }
#ifdef NETSNMP_WITH_OPAQUE_SPECIAL_TYPES
    case ASN_OPAQUE_I64: {
      const auto value = Counter64Value(binding);
      if (!value) return std::nullopt;
      // The same two halves as an unsigned counter, read as two's complement: all 64 bits set
      // gives -1.
      return std::to_string(static_cast<std::int64_t>(*value));
    }
    case ASN_OPAQUE_FLOAT: {
      if (binding.val.floatVal == nullptr || binding.val_len < sizeof(float)) return std::nullopt;
      char text[64];
      // %g keeps six significant digits, so 1234567 becomes "1.23457e+06".
      std::snprintf(text, sizeof text, "%g", static_cast<double>(*binding.val.floatVal));
      return std::string(text);
    }
    case ASN_OPAQUE_DOUBLE: {
      if (binding.val.doubleVal == nullptr || binding.val_len < sizeof(double)) {
        return std::nullopt;
      }
      char text[64];
      std::snprintf(text, sizeof text, "%g", *binding.val.doubleVal);
      return std::string(text);
    }
#endif
    case ASN_IPADDRESS: {
      if (binding.val.string == nullptr || binding.val_len != 4) return std::nullopt;
      const unsigned char* b = binding.val.string;
      return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
             std::to_string(b[3]);
    }
    default:
      // NULL, noSuchObject, noSuchInstance, endOfMibView and unknown types.
      return std::nullopt;
  }
}

void CopyValueText(std::string_view text, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return;
  // One byte is kept for the terminator. With size 4, "ab" followed by a two-byte character is cut
  // to "ab", because only three bytes are free.
  const std::size_t count = platform::Utf8Prefix(text, size - 1).size();
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

}  // namespace ps::snmp
