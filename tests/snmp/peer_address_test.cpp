// Address texts: what the engine reads and the printable forms the discovery's callers turn
// back into addresses.
#include "snmp/peer_address.h"

#include <gtest/gtest.h>
#include <net/if.h>

#include <optional>
#include <string>

namespace ps::snmp {
namespace {

// Checks how PeerAddress reads address texts and writes them back. A table of cases runs through
// one parameterized test, and separate tests cover the printable form, the way back from it,
// interface scopes and the comparison with raw socket addresses. A row without a family is a text
// that Parse must refuse, and its host and port are then not looked at. Rows and tests with "%lo"
// need a network interface of that name.
struct ParseCase {
  const char* text;
  std::optional<AddressFamily> family;  // nullopt: not an address
  const char* host;                     // HostText() when parsed
  std::uint16_t port;
};

class PeerAddressParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PeerAddressParse, ReadsTheForms) {
  const ParseCase& c = GetParam();
  const auto peer = PeerAddress::Parse(c.text);
  // Compares only whether there is a result, so one assertion serves both accepted and refused
  // rows; the refused ones end at the return below.
  ASSERT_EQ(peer.has_value(), c.family.has_value()) << c.text;
  if (!peer) return;
  EXPECT_EQ(peer->family(), *c.family) << c.text;
  EXPECT_EQ(peer->HostText(), c.host) << c.text;
  EXPECT_EQ(peer->port(), c.port) << c.text;
}

constexpr auto kV4 = AddressFamily::kIPv4;
constexpr auto kV6 = AddressFamily::kIPv6;
constexpr auto kIpx = AddressFamily::kIPX;

// Without a port the result is 161. IPv4 takes one after ":" or "/", while IPv6 needs brackets
// before ":", since a bare colon belongs to the address. Host texts come out in full and in lower
// case: "2001:db8:51::11" becomes eight groups of four digits. IPX is eight hex digits, ":" or
// "-", then twelve. The refused rows include the port limits (0 and 65536), a second port, a
// leading space, an unclosed bracket, an unknown interface and a network part of seven digits.
INSTANTIATE_TEST_SUITE_P(
    Table, PeerAddressParse,
    ::testing::Values(
        ParseCase{"198.51.100.11", kV4, "198.51.100.11", 161},
        ParseCase{"198.51.100.11:1161", kV4, "198.51.100.11", 1161},
        ParseCase{"198.51.100.11/162", kV4, "198.51.100.11", 162},
        ParseCase{"255.255.255.255:161", kV4, "255.255.255.255", 161},
        ParseCase{"2001:db8:51::11", kV6, "2001:0db8:0051:0000:0000:0000:0000:0011", 161},
        ParseCase{"2001:0db8:0051:0000:0000:0000:0000:0011", kV6,
                  "2001:0db8:0051:0000:0000:0000:0000:0011", 161},
        ParseCase{"[2001:db8:51::11]/161", kV6, "2001:0db8:0051:0000:0000:0000:0000:0011", 161},
        ParseCase{"[2001:db8:51::11]:1161", kV6, "2001:0db8:0051:0000:0000:0000:0000:0011", 1161},
        ParseCase{"FF02::1/161", kV6, "ff02:0000:0000:0000:0000:0000:0000:0001", 161},
        ParseCase{"::1", kV6, "0000:0000:0000:0000:0000:0000:0000:0001", 161},
        ParseCase{"fe80::1%lo", kV6, "fe80:0000:0000:0000:0000:0000:0000:0001%lo", 161},
        ParseCase{"[fe80::1%lo]:161", kV6, "fe80:0000:0000:0000:0000:0000:0000:0001%lo", 161},
        ParseCase{"00000001:000000000001", kIpx, "00000001:000000000001", 161},
        ParseCase{"00000000-ffffffffffff/36879", kIpx, "00000000:ffffffffffff", 36879},
        ParseCase{"0000000A:0A0B0C0D0E0F", kIpx, "0000000a:0a0b0c0d0e0f", 161},
        // Not addresses.
        ParseCase{"", std::nullopt, "", 0}, ParseCase{"printer.example", std::nullopt, "", 0},
        ParseCase{"198.51.100", std::nullopt, "", 0},
        ParseCase{"198.51.100.256", std::nullopt, "", 0},
        ParseCase{"198.51.100.11:0", std::nullopt, "", 0},
        ParseCase{"198.51.100.11:65536", std::nullopt, "", 0},
        ParseCase{"198.51.100.11:161/161", std::nullopt, "", 0},
        ParseCase{" 198.51.100.11", std::nullopt, "", 0},
        ParseCase{"[2001:db8::1", std::nullopt, "", 0},
        ParseCase{"[2001:db8::1]x", std::nullopt, "", 0},
        ParseCase{"2001:db8::zz", std::nullopt, "", 0},
        ParseCase{"fe80::1%no-such-interface0", std::nullopt, "", 0},
        ParseCase{"fe80::1%", std::nullopt, "", 0},
        ParseCase{"0000000:000000000001", std::nullopt, "", 0},
        ParseCase{"0000000g:000000000001", std::nullopt, "", 0}));

// The port is written even when the text had none, IPv6 gets brackets, and IPX changes its ":" to
// "-". A scope stays inside the brackets, ahead of the port.
TEST(PeerAddress, PrintableTextsAreTheDiscoveryForms) {
  EXPECT_EQ(PeerAddress::Parse("198.51.100.11")->PrintableText(), "198.51.100.11/161");
  EXPECT_EQ(PeerAddress::Parse("2001:db8:51::11")->PrintableText(),
            "[2001:0db8:0051:0000:0000:0000:0000:0011]/161");
  EXPECT_EQ(PeerAddress::Parse("fe80::1808:f7ff:fed8:a3e5%lo")->PrintableText(),
            "[fe80:0000:0000:0000:1808:f7ff:fed8:a3e5%lo]/161");
  EXPECT_EQ(PeerAddress::Parse("00000000:ffffffffffff/36879")->PrintableText(),
            "00000000-ffffffffffff/36879");
}

// What a caller does with a printable text (cut at "/", strip the brackets, first "-" to ":")
// must give back the same peer, its scope included.
TEST(PeerAddress, PrintableTextsRoundTripThroughTheCallersCuts) {
  // None of these texts names a port: the cut at "/" drops it and Parse fills in 161 again, so a
  // peer on another port would not come back equal.
  for (const char* text : {"198.51.100.11", "2001:db8:51::11", "fe80::1808:f7ff:fed8:a3e5%lo",
                           "00000001:000000000001"}) {
    const auto peer = PeerAddress::Parse(text);
    ASSERT_TRUE(peer) << text;
    std::string printable = peer->PrintableText();
    EXPECT_EQ(PeerAddress::Parse(printable), peer) << printable;

    std::string cut = printable.substr(0, printable.find('/'));
    // The position of "]" counts the opening bracket too, hence the minus one: in "[::1]" it is 4,
    // and three characters from position 1 give "::1".
    if (!cut.empty() && cut.front() == '[') cut = cut.substr(1, cut.find(']') - 1);
    // Only the IPX form contains a dash: "00000001-000000000001" becomes "00000001:000000000001".
    // The other texts pass unchanged.
    if (const auto dash = cut.find('-'); dash != std::string::npos) cut[dash] = ':';
    EXPECT_EQ(PeerAddress::Parse(cut), peer) << cut;
  }
}

TEST(PeerAddress, ScopeNamesTheInterface) {
  const auto peer = PeerAddress::Parse("fe80::1%lo");
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->ScopeId(), if_nametoindex("lo"));
  // A scope may also be given as the interface's index. It has to yield an equal peer, and the
  // host text shows the name again rather than the number.
  const auto numeric = PeerAddress::Parse("fe80::1%" + std::to_string(if_nametoindex("lo")));
  ASSERT_TRUE(numeric);
  EXPECT_EQ(numeric, peer);
  EXPECT_EQ(numeric->HostText(), "fe80:0000:0000:0000:0000:0000:0000:0001%lo");
}

// SameEndpoint takes a raw socket address with its length, the form in which a datagram's sender
// is reported. Each check after the first differs in one respect: the port, the host, then the
// address family.
TEST(PeerAddress, SameEndpointComparesAddressPortAndScope) {
  const auto peer = *PeerAddress::Parse("198.51.100.11");
  EXPECT_TRUE(peer.SameEndpoint(peer.SocketAddress(), peer.SocketAddressLength()));
  const auto otherPort = peer.WithPort(1161);
  EXPECT_FALSE(peer.SameEndpoint(otherPort.SocketAddress(), otherPort.SocketAddressLength()));
  const auto otherHost = *PeerAddress::Parse("198.51.100.12");
  EXPECT_FALSE(peer.SameEndpoint(otherHost.SocketAddress(), otherHost.SocketAddressLength()));
  const auto v6 = *PeerAddress::Parse("::1");
  EXPECT_FALSE(peer.SameEndpoint(v6.SocketAddress(), v6.SocketAddressLength()));
  // A missing address has to compare as different instead of being read.
  EXPECT_FALSE(peer.SameEndpoint(nullptr, 0));
}

}  // namespace
}  // namespace ps::snmp
