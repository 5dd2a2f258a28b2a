// libFuzzer target for the SNMP engine's response path: arbitrary datagrams arrive as the
// answer to a version 1, version 2c or SNMPv3 GET, to a version 1 broadcast and to an SNMPv3
// discovery, and go through net-snmp's parser, the engine's reply checks, the SNMPv3 engine
// discovery and user registration, and the value texts.
//
// The datagrams come in over a transport of the fuzzer's own (installed as the IPX
// provider, so the engine's own code path runs unchanged): every request the engine sends is
// answered with the input. The first input byte picks the request; the rest is the datagram.
// So that inputs can match the request, the 4-byte INTEGERs 02 04 DE AD BE EF and
// 02 04 CA FE BA BE in it are replaced by the request id and the SNMPv3 message id of the
// request just sent (net-snmp reads a 4-byte INTEGER whatever its value). Seeds: corpus/.
// Run: build/fuzz/bin/fuzz_snmp_response fuzz/snmp_response/corpus
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "snmp/ipx_transport.h"
#include "snmp/request_loop.h"
#include "snmp/value_text.h"

namespace {

using ps::snmp::PeerAddress;

const PeerAddress kPeer = *PeerAddress::Parse("00000001:000000000001");

std::string gDatagram;
std::uint32_t gRequestId = 0;
std::uint32_t gMessageId = 0;

// Reads the INTEGER starting at `at` (tag 0x02); returns the position after it.
std::size_t ReadInteger(const unsigned char* data, std::size_t size, std::size_t at,
                        std::uint32_t* value) {
  if (at + 2 > size || data[at] != 0x02) return 0;
  const std::size_t length = data[at + 1];
  if (length == 0 || length > 5 || at + 2 + length > size) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < length; ++i) v = (v << 8) | data[at + 2 + i];
  *value = v;
  return at + 2 + length;
}

// Skips one TLV header (short or long length form) and returns where its content starts.
std::size_t EnterTlv(const unsigned char* data, std::size_t size, std::size_t at) {
  if (at + 2 > size) return 0;
  std::size_t pos = at + 1;
  const unsigned char first = data[pos++];
  if (first & 0x80) pos += first & 0x7F;
  return pos <= size ? pos : 0;
}

std::size_t SkipTlv(const unsigned char* data, std::size_t size, std::size_t at) {
  if (at + 2 > size) return 0;
  std::size_t pos = at + 1;
  std::size_t length = data[pos++];
  if (length & 0x80) {
    const std::size_t count = length & 0x7F;
    length = 0;
    for (std::size_t i = 0; i < count && pos < size; ++i) length = (length << 8) | data[pos++];
  }
  return pos + length <= size ? pos + length : 0;
}

// The ids of the request the engine just sent: for version 1/2c the PDU's request id, for
// SNMPv3 the message id (the engine's requests are unencrypted until the agent is known).
void LearnIds(const unsigned char* data, std::size_t size) {
  std::size_t pos = EnterTlv(data, size, 0);  // message SEQUENCE
  std::uint32_t version = 0;
  pos = pos ? ReadInteger(data, size, pos, &version) : 0;
  if (!pos) return;
  if (version == 3) {
    const std::size_t header = EnterTlv(data, size, pos);
    if (header) ReadInteger(data, size, header, &gMessageId);
    return;
  }
  pos = SkipTlv(data, size, pos);             // community
  pos = pos ? EnterTlv(data, size, pos) : 0;  // PDU
  if (pos) ReadInteger(data, size, pos, &gRequestId);
}

void PutId(std::string& datagram, const char* marker, std::uint32_t id) {
  for (std::size_t at = datagram.find(marker, 0, 6); at != std::string::npos;
       at = datagram.find(marker, at + 6, 6)) {
    for (int i = 0; i < 4; ++i) datagram[at + 2 + i] = static_cast<char>(id >> (24 - 8 * i));
  }
}

struct FuzzTransportData {
  int writeEnd = -1;
};

int FuzzSend(netsnmp_transport* transport, const void* buffer, int size, void**, int*) {
  LearnIds(static_cast<const unsigned char*>(buffer), static_cast<std::size_t>(size));
  // One answer per request: make the socket readable once more.
  const auto* data = static_cast<FuzzTransportData*>(transport->data);
  const char byte = 1;
  if (write(data->writeEnd, &byte, 1) != 1) return -1;
  return size;
}

int FuzzReceive(netsnmp_transport* transport, void* buffer, int size, void** opaque, int* length) {
  char byte = 0;
  if (read(transport->sock, &byte, 1) != 1) return -1;
  std::string datagram = gDatagram;
  PutId(datagram, "\x02\x04\xDE\xAD\xBE\xEF", gRequestId);
  PutId(datagram, "\x02\x04\xCA\xFE\xBA\xBE", gMessageId);
  const int count =
      static_cast<int>(std::min<std::size_t>(datagram.size(), static_cast<std::size_t>(size)));
  std::memcpy(buffer, datagram.data(), count);
  // The sender: the peer itself, so the engine's source check passes.
  *opaque = std::calloc(1, 1);
  *length = 1;
  return count;
}

int FuzzClose(netsnmp_transport* transport) {
  auto* data = static_cast<FuzzTransportData*>(transport->data);
  close(transport->sock);
  close(data->writeEnd);
  transport->sock = -1;
  return 0;
}

class FuzzIpx final : public ps::snmp::IpxTransportProvider {
 public:
  netsnmp_transport_s* OpenTransport(const PeerAddress&) override {
    int ends[2];
    if (pipe(ends) != 0) return nullptr;
    auto* transport = static_cast<netsnmp_transport*>(std::calloc(1, sizeof(netsnmp_transport)));
    auto* data = static_cast<FuzzTransportData*>(std::calloc(1, sizeof(FuzzTransportData)));
    data->writeEnd = ends[1];
    transport->domain = netsnmpUDPDomain;
    transport->domain_length = static_cast<int>(netsnmpUDPDomain_len);
    transport->sock = ends[0];
    transport->data = data;
    transport->data_length = sizeof(FuzzTransportData);
    transport->msgMaxSize = 65535;
    transport->f_send = FuzzSend;
    transport->f_recv = FuzzReceive;
    transport->f_close = FuzzClose;
    return transport;
  }
  std::optional<PeerAddress> SourceOf(const void*, int) override { return kPeer; }
};

ps::snmp::Target FuzzTarget(ps::snmp::Version version) {
  ps::snmp::Target target;
  target.address = kPeer;
  target.version = version;
  target.timeout = std::chrono::milliseconds(2);
  target.retries = 0;
  if (version == ps::snmp::Version::kV3) {
    target.usm = {
        "fuzzuser",       ps::snmp::SecurityLevel::kAuthPriv, ps::snmp::AuthProtocol::kSha,
        "fuzz-auth-pass", ps::snmp::PrivProtocol::kDes,       "fuzz-priv-pass"};
  }
  return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    ps::snmp::InstallIpxTransport(std::make_unique<FuzzIpx>());
    return true;
  }();
  (void)installed;
  if (size < 1) return 0;
  const int scenario = data[0] % 5;
  gDatagram.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  gRequestId = 0;
  gMessageId = 0;

  // One loop for the whole run: SNMPv3 keys are derived once, as for a real batch of reads.
  static ps::snmp::RequestLoop loop;
  if (scenario < 3) {
    ps::snmp::Request request;
    request.target = FuzzTarget(scenario == 0   ? ps::snmp::Version::kV1
                                : scenario == 1 ? ps::snmp::Version::kV2c
                                                : ps::snmp::Version::kV3);
    request.oids = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.2.0"};
    loop.Submit(std::move(request), [](const ps::snmp::Response& response) {
      for (const auto& binding : response.varbinds) {
        char buffer[260];
        if (binding.text) ps::snmp::CopyValueText(*binding.text, buffer, sizeof buffer);
      }
    });
  } else {
    ps::snmp::BroadcastRequest request;
    request.target = kPeer;
    request.kind =
        scenario == 3 ? ps::snmp::DiscoveryKind::kV1Get : ps::snmp::DiscoveryKind::kV3Report;
    request.wait = std::chrono::milliseconds(1);
    loop.SubmitBroadcast(std::move(request), [](const ps::snmp::BroadcastResult&) {});
  }
  loop.Run();
  return 0;
}
