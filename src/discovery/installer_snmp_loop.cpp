// InstallerSnmp over one request loop of the SNMP engine: the passes' broadcasts (SNMP
// version 1, community "public", a 3-second wait) and the report's requests share it, so
// they all wait together.
#include "discovery/installer_snmp.h"
#include "snmp/request_loop.h"

namespace ps {
namespace {

// Sockets open at once; the search bounds its own requests below this.
constexpr std::size_t kLoopRequestsMax = 512;

snmp::BroadcastRequest BroadcastOf(InstallerPass pass) {
  const char* target = "255.255.255.255:161";
  std::uint16_t localPort = 0;
  switch (pass) {
    case InstallerPass::Ipx:
      target = "00000000:ffffffffffff/36879";
      break;
    case InstallerPass::IPv4:
      break;
    case InstallerPass::IPv6:
      target = "FF02::1/161";
      localPort = 161;  // as the IPv6 discovery binds it; the engine falls back when taken
      break;
  }
  snmp::BroadcastRequest request{*snmp::PeerAddress::Parse(target)};
  request.kind = snmp::DiscoveryKind::kV1Get;
  request.community = "public";
  request.wait = std::chrono::seconds(3);
  request.localPort = localPort;
  return request;
}

class LoopSnmp final : public InstallerSnmp {
 public:
  void StartBroadcast(InstallerPass pass, ResponderHandler onResponder,
                      DoneHandler onDone) override {
    loop_.SubmitBroadcast(
        BroadcastOf(pass), [onDone = std::move(onDone)](const snmp::BroadcastResult&) { onDone(); },
        [onResponder = std::move(onResponder)](const snmp::Responder& responder) {
          onResponder(responder.address.PrintableText());
        });
  }
  void StartRequest(const snmp::Request& request, ResponseHandler onResponse) override {
    loop_.Submit(request, std::move(onResponse));
  }
  void RunUntilIdle() override { loop_.Run(); }

 private:
  snmp::RequestLoop loop_{snmp::RequestLoop::Options{kLoopRequestsMax}};
};

}  // namespace

std::unique_ptr<InstallerSnmp> MakeInstallerSnmp() { return std::make_unique<LoopSnmp>(); }

}  // namespace ps
