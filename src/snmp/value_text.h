// The texts of SNMP values as callers read them, object identifiers as dotted decimals, and
// the copy into the callers' fixed text buffers.
//
// Value texts: an OBJECT IDENTIFIER in dotted decimals without a leading dot; an OCTET STRING
// (also BITS and Opaque) as its bytes, whatever they are (binary, NULs); INTEGER in signed
// decimal; Counter32, Gauge32, TimeTicks and Counter64 in unsigned decimal (time ticks as
// their count of hundredths); IpAddress dotted. NULL, noSuchObject, noSuchInstance and
// endOfMibView have no text: they count as no answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct variable_list;  // net-snmp's netsnmp_variable_list

namespace ps::snmp {

using OidSubIds = std::vector<std::uint32_t>;

// "1.3.6.1.2.1.1.2.0" (a leading dot is allowed) into its sub-identifiers; nullopt when the
// text is empty, has an empty or non-numeric part, a part above 4294967295, or more than 128
// parts.
std::optional<OidSubIds> ParseOid(std::string_view text);

// Dotted decimals without a leading dot.
std::string OidText(const OidSubIds& subIds);

// The value text of one variable binding (see the file comment); nullopt for no answer.
std::optional<std::string> ValueText(const variable_list& binding);

// Copies text into a caller's buffer of `size` bytes: at most size - 1 bytes, cut before a
// UTF-8 character that would not fit whole, always terminated. Nothing is written when size
// is 0.
void CopyValueText(std::string_view text, char* buffer, std::size_t size);

}  // namespace ps::snmp
