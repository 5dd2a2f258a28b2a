// One line per printer: answers over IPv4 and IPv6 and to both SNMP versions become one line,
// by the IPv4 address where there is one; distinct printers stay distinct.
#include "listing_merger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ps::cups {
namespace {

// Feeds a ListingMerger with made-up answers and compares the printers that come back from each
// call. Offer gives back what can be listed now, and nothing for a duplicate or an answer that is
// held back; TransportDone gives back what was waiting for that transport to end. The
// constructor's flag tells whether an IPv4 search runs, and with it IPv6 answers wait. The answers
// made here share system name, location and model, so tests set them apart by address, engine ID
// and name.
ListedDevice Answer(SearchTransport transport, const std::string& address,
                    const std::string& engineId, const std::string& name) {
  ListedDevice d;
  d.transport = transport;
  d.address = address;
  d.engineId = engineId;
  d.family = ControllerFamily::Alder;
  d.identity = {name, "ALDER", "Floor 1"};
  d.model = "Alder Model 1400";
  d.port = "9100";
  return d;
}

std::vector<std::string> Addresses(const std::vector<FoundPrinter>& printers) {
  std::vector<std::string> out;
  for (const FoundPrinter& p : printers) out.push_back(p.address);
  return out;
}

using Strings = std::vector<std::string>;
constexpr SearchTransport kV4 = SearchTransport::IPv4;
constexpr SearchTransport kV6 = SearchTransport::IPv6;

TEST(ListingMerger, SamePrinterOverBothTransportsIsOneLineByItsIPv4Address) {
  ListingMerger merger(true);
  // The IPv6 answer comes first; it waits for the IPv4 answers.
  EXPECT_TRUE(merger.Offer(Answer(kV6, "fe80::1%eth0", "E1", "Alder-1")).empty());
  // The shared engine ID E1 ties this to the waiting IPv6 answer, and only the IPv4 address is
  // listed.
  EXPECT_EQ(Addresses(merger.Offer(Answer(kV4, "198.51.100.11", "E1", "Alder-1"))),
            Strings{"198.51.100.11"});
  // The IPv6 answer must be forgotten by now; were it still waiting, this call would list the
  // printer a second time.
  EXPECT_TRUE(merger.TransportDone(kV4).empty());
  EXPECT_TRUE(merger.TransportDone(kV6).empty());
}

TEST(ListingMerger, IPv6OnlyPrintersComeWhenIPv4IsDone) {
  ListingMerger merger(true);
  EXPECT_TRUE(merger.Offer(Answer(kV6, "2001:db8::12", "E2", "Alder-2")).empty());
  EXPECT_TRUE(merger.Offer(Answer(kV6, "2001:db8::13", "E3", "Alder-3")).empty());
  // The second answer with E3 joins the one already waiting, so three answers give two lines, and
  // 2001:db8::13 is the address shown.
  EXPECT_TRUE(merger.Offer(Answer(kV6, "fe80::13%eth0", "E3", "Alder-3")).empty());
  EXPECT_EQ(Addresses(merger.TransportDone(kV4)), (Strings{"2001:db8::12", "2001:db8::13"}));
  // Later IPv6 answers print at once.
  EXPECT_EQ(Addresses(merger.Offer(Answer(kV6, "2001:db8::14", "E4", "Alder-4"))),
            Strings{"2001:db8::14"});
}

TEST(ListingMerger, WithoutAnIPv4SearchIPv6PrintsAtOnce) {
  // With no IPv4 answers to wait for, the printer comes back from Offer itself and no
  // TransportDone is needed.
  ListingMerger merger(false);
  EXPECT_EQ(Addresses(merger.Offer(Answer(kV6, "2001:db8::12", "E2", "Alder-2"))),
            Strings{"2001:db8::12"});
}

TEST(ListingMerger, BothVersionsOfOneAgentAreOneLine) {
  ListingMerger merger(true);
  ListedDevice v1 = Answer(kV4, "198.51.100.11", "E1", "Alder-1");
  ListedDevice v3 = v1;
  // The two answers differ in the version alone. Version 3 is offered first here and is listed;
  // version 1 then adds nothing.
  v3.snmpVersion = 3;
  EXPECT_EQ(merger.Offer(v3).size(), 1U);
  EXPECT_TRUE(merger.Offer(v1).empty());
}

TEST(ListingMerger, WhichAnswersAreOnePrinter) {
  struct Case {
    const char* what;
    ListedDevice first, second;
    bool same;
  };
  // Where both answers have an engine ID, it decides, even against equal texts. Where one is
  // missing, the texts decide, and equal ones merge across two addresses.
  const Case cases[] = {
      {"different engine IDs, same texts: two printers of one batch",
       Answer(kV4, "198.51.100.11", "E1", "Alder"), Answer(kV4, "198.51.100.12", "E2", "Alder"),
       false},
      {"same engine ID, other texts (a rename between answers)",
       Answer(kV4, "198.51.100.11", "E1", "Alder-1"), Answer(kV4, "198.51.100.11", "E1", "x"),
       true},
      {"no engine ID on one side, same texts", Answer(kV4, "198.51.100.11", "", "Alder-1"),
       Answer(kV4, "198.51.100.12", "E1", "Alder-1"), true},
      {"no engine IDs, other texts", Answer(kV4, "198.51.100.11", "", "Alder-1"),
       Answer(kV4, "198.51.100.12", "", "Alder-2"), false},
  };
  for (const Case& c : cases) {
    // A fresh merger for each row keeps the answers of earlier rows from matching.
    ListingMerger merger(true);
    EXPECT_EQ(merger.Offer(c.first).size(), 1U) << c.what;
    // An empty result means that the second answer was taken for the first printer.
    EXPECT_EQ(merger.Offer(c.second).empty(), c.same) << c.what;
  }
}

TEST(ListingMerger, NamelessAnswersWithoutEngineIdAreNeverMerged) {
  ListingMerger merger(true);
  ListedDevice a = Answer(kV4, "198.51.100.11", "", "");
  // Name and system name are now both empty. Location and model still agree, but that must not be
  // enough, or two unnamed printers would shrink to one line.
  a.identity.systemName = "";
  ListedDevice b = a;
  b.address = "198.51.100.12";
  EXPECT_EQ(merger.Offer(a).size(), 1U);
  EXPECT_EQ(merger.Offer(b).size(), 1U);
}

TEST(ListingMerger, FoundPrinterFields) {
  ListedDevice d = Answer(kV4, "198.51.100.11", "E1", "");
  // The port arrives as text and leaves as a number; an empty text gives 9100, as checked below.
  d.port = "9101";
  const FoundPrinter p = FoundPrinterOf(d);
  EXPECT_EQ(p.name, "ALDER");  // the system name stands in for an empty name
  EXPECT_EQ(p.port, 9101);
  EXPECT_EQ(p.family, "Alder");
  EXPECT_EQ(p.location, "Floor 1");
  d.port = "";
  EXPECT_EQ(FoundPrinterOf(d).port, 9100);
  // IPv6 as the search reports it, in full form, is shown short, with its interface.
  d.transport = kV6;
  // Leading zeros go and the run of four zero groups becomes "::", while the interface after the %
  // is carried over unchanged.
  d.address = "fe80:0000:0000:0000:0000:51ff:fe00:0001%eth0";
  EXPECT_EQ(FoundPrinterOf(d).address, "fe80::51ff:fe00:1%eth0");
  d.address = "2001:0db8:0051:0000:0000:0000:0000:0011";
  EXPECT_EQ(FoundPrinterOf(d).address, "2001:db8:51::11");
}

}  // namespace
}  // namespace ps::cups
