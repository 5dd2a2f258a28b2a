// The search's ordered release over scripted SNMP answers, with results of the caller's own
// kind: rows come out in the order of one pass after another even though responders and
// reads finish out of order, the first pass's rows while the waits still run.
#include "discovery/ordered_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/scripted_snmp.h"

namespace ps {
namespace {

using test::ScriptedDevice;
using test::ScriptedObject;
using test::ScriptedSnmp;

const std::string kSysName = "1.3.6.1.2.1.1.5.0";

struct Row {
  std::string address;
  std::string name;
  std::int64_t releasedAtMs = -1;
};

TEST(OrderedSearch, ReleasesRowsInSequentialOrderAsSoonAsTheirPlaceIsFinal) {
  ScriptedSnmp snmp;
  // Later responders answer their reads sooner, so reads end in reverse order.
  const std::vector<int> hosts = {11, 12, 13, 14};
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    const std::string v4 = "198.51.100." + std::to_string(hosts[i]);
    ScriptedDevice device;
    device.answerMs = 400 - 100 * static_cast<int>(i);
    device.objects[kSysName] = ScriptedObject{0x04, "printer " + std::to_string(hosts[i])};
    snmp.devices[v4] = device;
    snmp.responders[InstallerPass::IPv4].push_back({v4 + "/161", 100 + 10 * static_cast<int>(i)});
  }
  snmp.devices["2001:0db8:0051:0000:0000:0000:0000:0011"] = snmp.devices["198.51.100.11"];
  snmp.responders[InstallerPass::IPv6].push_back(
      {"[2001:0db8:0051:0000:0000:0000:0000:0011]/161", 50});  // answers first of all

  std::vector<Row> released;
  OrderedSearch<Row> search(snmp, 2, [&](Row& row) {
    row.releasedAtMs = snmp.nowMs;
    released.push_back(row);
  });
  auto readName = [](const DiscoveredAddress& found, Row& row, InstallerRequests& requests,
                     std::function<void()> done) {
    row.address = found.peer().HostText();
    snmp::Request request{snmp::Target{found.peer()}};
    request.oids = {kSysName};
    requests.StartRequest(request, [&row, done](const snmp::Response& response) {
      if (response.ValueText() != nullptr) row.name = *response.ValueText();
      done();
    });
  };
  std::vector<SearchTransport> passesDone;
  for (SearchTransport transport : {SearchTransport::IPv4, SearchTransport::IPv6}) {
    SearchPass pass;
    pass.transport = transport;
    search.AddPass(pass, readName, [&passesDone, transport] { passesDone.push_back(transport); });
  }
  EXPECT_FALSE(search.Finished());
  search.Run();
  EXPECT_TRUE(search.Finished());

  ASSERT_EQ(released.size(), 5u);
  std::vector<std::string> order;
  for (const Row& row : released) order.push_back(row.address + " " + row.name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"198.51.100.11 printer 11", "198.51.100.12 printer 12",
                                      "198.51.100.13 printer 13", "198.51.100.14 printer 14",
                                      "2001:0db8:0051:0000:0000:0000:0000:0011 printer 11"}));
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_LT(released[i].releasedAtMs, snmp.waitMs) << "released while the waits still run";
  }
  EXPECT_EQ(released[4].releasedAtMs, snmp.waitMs) << "once the IPv4 wait has ended";
  EXPECT_EQ(passesDone,
            (std::vector<SearchTransport>{SearchTransport::IPv4, SearchTransport::IPv6}));
  EXPECT_EQ(snmp.maxInFlight, 2);
  EXPECT_EQ(snmp.requestsStarted, 5);
}

}  // namespace
}  // namespace ps
