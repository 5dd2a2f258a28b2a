// The answers a discovery run keeps, their texts and its one debug line (see answer_filter.h).
#include "discovery/answer_filter.h"

#include "address/ipv6_range.h"
#include "discovery/answer_text.h"
#include "platform/debug_log.h"

namespace ps {

bool KeepsAnswer(SearchTransport transport, const std::string& szAddress,
                 const AnswerRange& range) {
  switch (transport) {
    case SearchTransport::Ipx:
      return true;
    case SearchTransport::IPv4:
      return range.IPv4InRange && range.IPv4InRange(szAddress);
    case SearchTransport::IPv6:
      if (range.IPv6InRange) return range.IPv6InRange(szAddress);
      return range.UseSubnet != 0 ||
             IsInIPv6Range(szAddress, range.IPv6RangeFrom, range.IPv6RangeTo);
  }
  return false;
}

bool KeepsAnswer(const SearchPass& pass, const std::string& szAddress,
                 const AnswerRange& range) {
  if (pass.kind == PassKind::kDirectedBroadcast) return true;
  return KeepsAnswer(pass.transport, szAddress, range);
}

std::optional<std::string> AddressToHandOver(const SearchPass& pass, std::string_view printable,
                                             const AnswerRange& range) {
  std::string szAddress = AnswerAddressText(pass.transport, printable);
  if (!KeepsAnswer(pass, szAddress, range)) return std::nullopt;
  WriteHandOverDebugLine(pass, szAddress);
  return szAddress;
}

void WriteHandOverDebugLine(const SearchPass& pass, const std::string& szAddress) {
  if (pass.transport != SearchTransport::IPv4 || pass.versionSelector != 3) return;
  platform::OutputDebugStringA(szAddress.c_str());
}

}  // namespace ps
