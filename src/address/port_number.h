// A TCP or UDP port number given as text by a device (the selected printer's port answer):
// decimal digits for 1 to 65535, blanks around them allowed. Anything else is no port, so a
// hostile answer never reaches the store or a terminal as it came.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ps {

// The port of a text: ASCII blanks (space, tab, CR, LF, VT, FF) around it are trimmed, the
// rest must be decimal digits of a value from 1 to 65535 (leading zeros allowed). nullopt for
// any other text, among them "", "0", "+80", "65536" and texts with a NUL.
std::optional<unsigned> ParsePortNumber(std::string_view text);

// The decimal text of the port (no leading zeros), or "" when the text holds no port.
std::string PortNumberText(std::string_view text);

}  // namespace ps
