// The device list's address and version texts.
#include "discovery/device_list_texts.h"

#include <array>
#include <cstring>

#include "address/ipv6_text.h"
#include "platform/display_text.h"

namespace ps {
namespace {

// The rows' texts fit 260-byte buffers.
constexpr std::size_t kRowTextChars = 259;

}  // namespace

std::string DeviceListAddressText(const char* szAddress) {
  if (szAddress == nullptr) return {};
  // Cut before a character that would not fit whole (three bytes more show whether one does).
  std::string shown(platform::Utf8Prefix({szAddress, strnlen(szAddress, kRowTextChars + 3)},
                                         kRowTextChars));
  if (IsIPv6Text(shown.c_str())) {
    std::array<char, kIPv6ScopedOutputSize> szCompressed{};
    if (CompressIPv6TextKeepingScope(shown.c_str(), szCompressed.data())) {
      shown = szCompressed.data();
    }
  }
  return shown;
}

std::string DeviceListVersionText(int nSnmpVersion, std::string_view v3Text) {
  switch (nSnmpVersion) {
    // Mode 13 has no case: AddIdentifiedDeviceRow turns it into the version the reads used first.
    case 1:
      return kVersionV1V2Text;
    case 3:
      return std::string(v3Text);
    default:
      return {};
  }
}

bool IsHistoryAddress(std::string_view shownAddress) {
  return shownAddress.find_first_of(".:") != std::string_view::npos;
}

}  // namespace ps
