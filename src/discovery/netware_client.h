// The optional NetWare client module: "CALWIN32.DLL" (the file CALWIN32.so on this platform)
// with its two entry points. None ships; the discovery only asks whether it is there and
// which requester version it reports. The tests build one (tests/discovery).
#pragma once

#include <cstdint>

namespace ps {

inline constexpr const char* kNetwareClientModule = "CALWIN32.DLL";
inline constexpr const char* kNetwareCallsInitEntry = "NWCallsInit";
inline constexpr const char* kNetwareRequesterVersionEntry = "NWGetRequesterVersion";

extern "C" {
// NWCallsInit(in, out): the discovery passes two null pointers and ignores the result.
using NWCallsInitFunction = std::uint32_t (*)(void* in, void* out);
// NWGetRequesterVersion(major, minor, revision): 0 on success, any other value an error.
using NWGetRequesterVersionFunction = std::uint32_t (*)(std::uint8_t* majorVersion,
                                                        std::uint8_t* minorVersion,
                                                        std::uint8_t* revision);
}

}  // namespace ps
