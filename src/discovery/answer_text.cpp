// The address text of a pass's answer (see answer_text.h).
#include "discovery/answer_text.h"

namespace ps {

std::string AnswerAddressText(SearchTransport transport, std::string_view printable) {
  std::string szAddress(printable.substr(0, kAnswerTextChars));  // a 260-byte buffer
  auto cutAt = [&szAddress](char c) {
    std::size_t at = szAddress.find(c);
    if (at != std::string::npos) szAddress.resize(at);
  };
  switch (transport) {
    case SearchTransport::Ipx: {
      std::size_t dash = szAddress.find('-');
      if (dash != std::string::npos) szAddress[dash] = ':';
      cutAt('/');
      break;
    }
    case SearchTransport::IPv4:
      cutAt('/');
      break;
    case SearchTransport::IPv6:
      cutAt('/');
      if (!szAddress.empty()) szAddress.erase(0, 1);  // normally the opening "["
      cutAt(']');
      break;
  }
  return szAddress;
}

}  // namespace ps
