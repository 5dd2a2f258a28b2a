// CDseDiscoveryDlg's construction and destruction: its template and the discovery state of
// the caller; the state frees the language library when the dialog goes.
#include "dialogs/discovery_dlg.h"

namespace ps {

CDseDiscoveryDlg::CDseDiscoveryDlg(ui::Dialog* pParent, int callerCode)
    : ui::Dialog(kTemplateId, pParent), DiscoveryState(callerCode) {}

CDseDiscoveryDlg::~CDseDiscoveryDlg() = default;

}  // namespace ps
