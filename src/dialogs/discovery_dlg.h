// CDseDiscoveryDlg: the discovery dialog (template 15010, "Local Discovery"). It is a dialog
// of the dialog layer and the discovery engine's state in one object: the state's members and
// methods (DiscoveryState: the language library, the local network inspection, the NetWare
// client check, the installer report) are the dialog's under the same names. The installer
// search uses DiscoveryState alone, without any dialog.
#pragma once

#include "discovery/discovery_state.h"
#include "ui/dialog.h"

namespace ps {

class CDseDiscoveryDlg : public ui::Dialog, public DiscoveryState {
 public:
  static constexpr int kTemplateId = 15010;

  // pParent is the owner dialog (null: none, as every caller passes). The state loads the
  // language library and reads the NetWare client thresholds under the caller type of
  // callerCode.
  CDseDiscoveryDlg(ui::Dialog* pParent, int callerCode);
  ~CDseDiscoveryDlg() override;
};

}  // namespace ps
