// The scripted loopback agent of the engine's reply-check tests.
#include "fake_agent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace ps::snmp::testing {

// Encodes and decodes the part of BER that SNMP messages with a community need, and runs a
// loopback UDP agent on top of it. Messages are built from the inside out, since an element's
// length comes before its content. ParseRequest goes the other way, opening one nested element
// after another with Reader. The agent's thread hands each parsed request to the test's script,
// which may answer not at all, once or several times, from either of two sockets.
std::string BerTlv(std::uint8_t tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  const std::size_t n = content.size();
  // Lengths up to 127 take one byte, up to 255 the byte 81 and one more, and larger ones 82 and
  // two more: 300 becomes 82 01 2c. Content must stay below 65,536 bytes, the most that two length
  // bytes can express.
  if (n < 0x80) {
    out += static_cast<char>(n);
  } else if (n <= 0xFF) {
    out += '\x81';
    out += static_cast<char>(n);
  } else {
    out += '\x82';
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
  }
  return out + content;
}

// Writes the low 32 bits of the value, highest byte first, leaving out leading bytes that only
// repeat the sign. 128 first gives 80, which would read as negative, so a zero byte goes in front:
// 00 80. In the same way -129 gives 7f and becomes ff 7f.
std::string BerInteger(long value) {
  std::string bytes;
  for (int shift = 24; shift > 0; shift -= 8) {
    const long top = value >> shift;
    if (!bytes.empty() || (top != 0 && top != -1)) bytes += static_cast<char>(top & 0xFF);
  }
  bytes += static_cast<char>(value & 0xFF);
  // Keep the sign bit right.
  if (value >= 0 && (static_cast<unsigned char>(bytes[0]) & 0x80)) bytes.insert(0, 1, '\0');
  if (value < 0 && !(static_cast<unsigned char>(bytes[0]) & 0x80)) bytes.insert(0, 1, '\xff');
  return BerTlv(0x02, bytes);
}

std::string BerOctetString(const std::string& value) { return BerTlv(0x04, value); }

// The first two numbers share one byte, so 1.3 becomes 43; a list of fewer than two gives empty
// content. Each later number is split into groups of 7 bits, highest first, with the top bit set
// on all but the last: 271828 becomes 90 cb 54.
std::string BerOid(const std::vector<std::uint32_t>& subIds) {
  std::string bytes;
  if (subIds.size() >= 2) bytes += static_cast<char>(subIds[0] * 40 + subIds[1]);
  for (std::size_t i = 2; i < subIds.size(); ++i) {
    std::string part;
    std::uint32_t v = subIds[i];
    // The lowest group is written before the loop, so a 0 still takes one byte.
    part.insert(0, 1, static_cast<char>(v & 0x7F));
    while (v >>= 7) part.insert(0, 1, static_cast<char>((v & 0x7F) | 0x80));
    bytes += part;
  }
  return BerTlv(0x06, bytes);
}

// The length is given because the second byte is zero and would otherwise end the string.
std::string BerNull() { return std::string("\x05\x00", 2); }

namespace {

// Walks the elements of one string from front to back. It holds only a reference, so the string
// must outlive the reader.
struct Reader {
  const std::string& data;
  std::size_t pos = 0;

  // Reads one element and moves past it. After false, pos may already have moved and tag been
  // written, so the reader is of no further use.
  bool Next(std::uint8_t* tag, std::string* content) {
    if (pos + 2 > data.size()) return false;
    *tag = static_cast<std::uint8_t>(data[pos++]);
    std::size_t length = static_cast<std::uint8_t>(data[pos++]);
    if (length & 0x80) {
      const std::size_t count = length & 0x7F;
      // Refuses the indefinite form, which has a count of 0, and lengths of more than two bytes.
      if (count == 0 || count > 2 || pos + count > data.size()) return false;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) {
        length = (length << 8) | static_cast<std::uint8_t>(data[pos++]);
      }
    }
    if (pos + length > data.size()) return false;
    *content = data.substr(pos, length);
    pos += length;
    return true;
  }
};

// Starts from -1 when the top bit of the first byte is set, so the sign carries through: ff 7f
// gives -129. Empty content gives 0.
long IntegerOf(const std::string& content) {
  long value = content.empty() || !(static_cast<unsigned char>(content[0]) & 0x80) ? 0 : -1;
  for (unsigned char c : content) value = (value << 8) | c;
  return value;
}

std::vector<std::uint32_t> OidOf(const std::string& content) {
  std::vector<std::uint32_t> subIds;
  if (content.empty()) return subIds;
  subIds.push_back(static_cast<unsigned char>(content[0]) / 40);
  subIds.push_back(static_cast<unsigned char>(content[0]) % 40);
  std::uint32_t v = 0;
  for (std::size_t i = 1; i < content.size(); ++i) {
    const auto c = static_cast<unsigned char>(content[i]);
    v = (v << 7) | (c & 0x7F);
    // A clear top bit marks the last byte of a number; a number cut off before that byte is
    // dropped.
    if (!(c & 0x80)) {
      subIds.push_back(v);
      v = 0;
    }
  }
  return subIds;
}

}  // namespace

// Fills request as it reads, so after false it may be partly filled. Object names are appended, so
// the caller should pass an empty one.
bool ParseRequest(const std::string& datagram, ReceivedRequest* request) {
  Reader outer{datagram};
  std::uint8_t tag = 0;
  std::string message;
  if (!outer.Next(&tag, &message) || tag != 0x30) return false;
  Reader fields{message};
  std::string content;
  if (!fields.Next(&tag, &content) || tag != 0x02) return false;
  request->version = IntegerOf(content);
  // SNMPv3 messages have a sequence in this place and are refused here.
  if (!fields.Next(&tag, &request->community) || tag != 0x04) return false;
  std::string pdu;
  if (!fields.Next(&request->pduType, &pdu)) return false;
  Reader pduFields{pdu};
  if (!pduFields.Next(&tag, &content) || tag != 0x02) return false;
  request->requestId = IntegerOf(content);
  // Both are read only to step over them; if they are missing, the read of the bindings fails.
  pduFields.Next(&tag, &content);  // error status
  pduFields.Next(&tag, &content);  // error index
  std::string bindings;
  if (!pduFields.Next(&tag, &bindings) || tag != 0x30) return false;
  Reader list{bindings};
  std::string binding;
  while (list.Next(&tag, &binding)) {
    Reader pair{binding};
    std::string name;
    if (pair.Next(&tag, &name) && tag == 0x06) request->oids.push_back(OidOf(name));
  }
  return true;
}

// Repeats the version, community and request id, by which a reply is matched to its question, and
// gives every requested object the same value. A non-zero error status sets the error index to 1,
// the first binding.
std::string BuildResponse(const ReceivedRequest& request, const std::string& value,
                          long errorStatus, std::uint8_t valueTag) {
  std::string bindings;
  for (const auto& oid : request.oids) {
    bindings += BerTlv(0x30, BerOid(oid) + BerTlv(valueTag, value));
  }
  const std::string pdu = BerInteger(request.requestId) + BerInteger(errorStatus) +
                          BerInteger(errorStatus != 0 ? 1 : 0) + BerTlv(0x30, bindings);
  return BerTlv(
      0x30, BerInteger(request.version) + BerOctetString(request.community) + BerTlv(0xA2, pdu));
}

namespace {

// Binding to port 0 lets the system pick a free port, which getsockname then reports. The caller
// must close the returned socket.
int BoundLoopbackSocket(std::uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("bind");
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

// The thread starts last, when both sockets and the port are ready for it.
FakeAgent::FakeAgent(Script script) : script_(std::move(script)) {
  socket_ = BoundLoopbackSocket(&port_);
  std::uint16_t otherPort = 0;
  otherSocket_ = BoundLoopbackSocket(&otherPort);
  thread_ = std::thread([this] { Serve(); });
}

// The flag must be set before join, or the thread would never end, and the sockets are closed only
// once it has stopped using them.
FakeAgent::~FakeAgent() {
  stop_ = true;
  thread_.join();
  close(socket_);
  close(otherSocket_);
}

void FakeAgent::Serve() {
  std::string buffer(65536, '\0');
  while (!stop_) {
    pollfd waiting{socket_, POLLIN, 0};
    // The 20 ms limit lets the loop notice stop_ even when nothing arrives.
    if (poll(&waiting, 1, 20) <= 0) continue;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = recvfrom(socket_, buffer.data(), buffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n <= 0) continue;
    ReceivedRequest request;
    if (!ParseRequest(buffer.substr(0, static_cast<std::size_t>(n)), &request)) continue;
    // Counted before the script runs, so requests it leaves unanswered count too, while datagrams
    // that do not parse do not.
    ++requests_;
    // The script runs on this thread. The reply function refers to local variables of this pass,
    // so the script must not keep it for use after it returns.
    script_(request, [&](const std::string& datagram, bool fromOtherPort) {
      sendto(fromOtherPort ? otherSocket_ : socket_, datagram.data(), datagram.size(), 0,
             reinterpret_cast<sockaddr*>(&from), fromLength);
    });
  }
}

}  // namespace ps::snmp::testing
