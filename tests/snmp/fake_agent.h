// A scripted SNMP version 1 agent on 127.0.0.1 for the engine's reply checks: it answers GET
// requests the way it is told to (correctly, silently, from another port, with another
// community or request id, with garbage), on a thread of its own. A minimal BER encoder and
// decoder of its own keep it independent of the engine under test.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ps::snmp::testing {

// BER pieces of SNMP messages.
std::string BerTlv(std::uint8_t tag, const std::string& content);
std::string BerInteger(long value);
std::string BerOctetString(const std::string& value);
std::string BerOid(const std::vector<std::uint32_t>& subIds);
std::string BerNull();

// What a GET request carried.
struct ReceivedRequest {
  long version = -1;
  std::string community;
  std::uint8_t pduType = 0;
  long requestId = 0;
  std::vector<std::vector<std::uint32_t>> oids;
};
bool ParseRequest(const std::string& datagram, ReceivedRequest* request);

// A GetResponse (version 1 unless told otherwise) with one OCTET STRING per requested OID.
std::string BuildResponse(const ReceivedRequest& request, const std::string& value,
                          long errorStatus = 0, std::uint8_t valueTag = 0x04);

class FakeAgent {
 public:
  // Called for each request; sends whatever it wants through `reply` (datagram, from the
  // agent's own port when fromOtherPort is false).
  using Reply = std::function<void(const std::string& datagram, bool fromOtherPort)>;
  using Script = std::function<void(const ReceivedRequest& request, const Reply& reply)>;

  explicit FakeAgent(Script script);
  ~FakeAgent();
  FakeAgent(const FakeAgent&) = delete;
  FakeAgent& operator=(const FakeAgent&) = delete;

  std::uint16_t port() const { return port_; }
  int requestsSeen() const { return requests_.load(); }

 private:
  void Serve();

  Script script_;
  int socket_ = -1;
  int otherSocket_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace ps::snmp::testing
