// InstallerRequests over a request loop of the SNMP engine.
#include "identify/installer_requests.h"
#include "snmp/request_loop.h"

namespace ps {
namespace {

class LoopRequests final : public InstallerRequests {
 public:
  void StartRequest(const snmp::Request& request, ResponseHandler onResponse) override {
    loop_.Submit(request, std::move(onResponse));
  }
  void RunUntilIdle() override { loop_.Run(); }

 private:
  snmp::RequestLoop loop_;
};

}  // namespace

std::unique_ptr<InstallerRequests> MakeInstallerRequests() {
  return std::make_unique<LoopRequests>();
}

}  // namespace ps
