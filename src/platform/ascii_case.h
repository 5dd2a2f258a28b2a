// Case folding for the names the platform layer compares without regard to case (registry
// keys and values, profile sections and keys, window messages, module file names). Only the
// ASCII letters fold; every other byte compares as itself, so a name in any encoding keeps
// its identity.
#pragma once

#include <string>
#include <string_view>

namespace ps::platform {

constexpr char FoldAsciiChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The lower-case form of the text (ASCII letters only).
std::string FoldAsciiCase(std::string_view text);

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace ps::platform
