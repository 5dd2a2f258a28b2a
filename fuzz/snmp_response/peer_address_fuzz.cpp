// libFuzzer target for peer address texts (what a user types for `printscout get`, what the
// discovery history and a device hand back): parsing, printing and reading the printed text
// again must agree. Run: build/fuzz/bin/fuzz_peer_address_text CORPUS
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "snmp/peer_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto peer = ps::snmp::PeerAddress::Parse(text);
  if (!peer) return 0;
  const auto again = ps::snmp::PeerAddress::Parse(peer->PrintableText());
  if (!again || !(*again == *peer)) std::abort();
  (void)peer->HostText();
  return 0;
}
