// `printscout broadcast (--ipv4 | --ipv6 | --ipx) [--snmp 1|3] [--wait S] [--community C]`:
// sends one discovery pass over that transport (the search's own targets and ports) and
// prints each responder's printable text, one a line, in order of arrival
// ("198.51.100.11/161", "[2001:0db8:0051:0000:0000:0000:0000:0011]/161"). --snmp 1 (the
// default) sends an SNMP version 1 GET with the community, --snmp 3 an SNMPv3 engine-ID
// discovery.
//
// A broadcast reaches every SNMP agent of the networks this computer is on: run it where that
// is meant (the lab runs it inside its client namespace, `lab/lab exec PREFIX ...`).
#include <iostream>
#include <memory>
#include <string>

#include "command_registry.h"
#include "command_texts.h"
#include "discovery/search_snmp.h"
#include "terminal_text.h"

namespace ps::cli {
namespace {

struct BroadcastArguments {
  bool ipv4 = false;
  bool ipv6 = false;
  bool ipx = false;
  int version = 1;
  int waitSeconds = kSearchWaitSeconds;
  std::string community = kSearchCommunity;
};

SearchPass PassOf(const BroadcastArguments& args) {
  SearchPass pass;
  pass.transport = args.ipv4   ? SearchTransport::IPv4
                   : args.ipv6 ? SearchTransport::IPv6
                               : SearchTransport::Ipx;
  pass.versionSelector = args.version;
  pass.waitSeconds = args.waitSeconds;
  pass.community = args.community;
  return pass;
}

void RunBroadcast(const BroadcastArguments& args) {
  std::unique_ptr<SearchSnmp> snmp = MakeSearchSnmp();
  snmp->StartPass(
      PassOf(args),
      [](const DiscoveredAddress& found) {
        std::cout << EscapeForTerminal(found.get_printable()) << "\n";
      },
      {});
  snmp->RunUntilIdle();
  std::cout.flush();
}

void AddBroadcastCommand(CLI::App& app) {
  auto args = std::make_shared<BroadcastArguments>();
  CLI::App* command = app.add_subcommand(
      "broadcast", "Send one SNMP discovery broadcast and print every responder's address");
  command->footer(kSearchReachFooter);
  auto* ipv4 = command->add_flag("--ipv4", args->ipv4, "IPv4 broadcast to 255.255.255.255:161");
  auto* ipv6 = command->add_flag("--ipv6", args->ipv6,
                                 "IPv6 multicast to FF02::1 port 161 on every interface");
  auto* ipx = command->add_flag("--ipx", args->ipx, "IPX broadcast (needs an IPX provider)");
  ipv4->excludes(ipv6, ipx);
  ipv6->excludes(ipx);
  command->add_option("--snmp", args->version, "1: SNMP version 1 GET, 3: SNMPv3 discovery")
      ->check(CLI::IsMember({1, 3}))
      ->default_val(1);
  command->add_option("--wait", args->waitSeconds, "Seconds to collect answers")
      ->check(CLI::Range(0, 3600))
      ->default_val(kSearchWaitSeconds);
  command->add_option("--community", args->community, "Community of the version 1 request")
      ->default_val(kSearchCommunity);
  command->callback([args] {
    if (!args->ipv4 && !args->ipv6 && !args->ipx) {
      std::cerr << "printscout: broadcast needs one of --ipv4, --ipv6, --ipx\n";
      throw ExitStatus{2};
    }
    RunBroadcast(*args);
  });
}

const CommandRegistration kBroadcastCommand(AddBroadcastCommand);

}  // namespace
}  // namespace ps::cli
