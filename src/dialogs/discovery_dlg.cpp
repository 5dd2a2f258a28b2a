// CDseDiscoveryDlg's window: construction with its message map, start-up (texts, columns,
// image lists, the transports, the search settings, the cache of the working ID file), data
// exchange, F1 help, closing (never while a search runs), the animation's paint, and the list
// view that follows the device rows of the discovery state.
#include "dialogs/discovery_dlg.h"

#include <array>

#include "caller/module_state.h"
#include "dialogs/help_pages.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "platform/module_loader.h"
#include "platform/named_event.h"
#include "snmpsettings/caller_context.h"
#include "ui/data_exchange.h"
#include "ui/dialog_host.h"
#include "ui/dialog_ids/dlg15010.h"

namespace ps {

using namespace ps::ui;
using namespace ps::ids::dlg15010;

namespace {

// A second program that wants no discovery dialog now holds this event.
constexpr const char* kNoDiscoveryEvent = "QXLaunchND";

// Language texts are loaded into buffers of this size.
constexpr int kTextBufferSize = 256;

// The device list's columns: heading string and width in pixels.
struct DeviceColumn {
  UINT headingId;
  int width;
};
constexpr std::array kDeviceColumns{
    DeviceColumn{ids::kColumnName, 158},        DeviceColumn{ids::kColumnAddress, 106},
    DeviceColumn{ids::kColumnSnmpVersion, 105}, DeviceColumn{ids::kColumnLocation, 106},
    DeviceColumn{ids::kColumnModel, 104},
};

// The bitmaps: 302 holds the four 16 by 16 row images, 139 the seven 31 by 31 animation
// frames; each has a colour that counts as transparent.
constexpr int kRowBitmap = 302;
constexpr int kRowImageSize = 16;
constexpr COLORREF kRowTransparent = 0x808000;
constexpr int kAnimationBitmap = 139;
constexpr int kAnimationImageSize = 31;
constexpr COLORREF kAnimationTransparent = 0xFF00FF;

}  // namespace

CDseDiscoveryDlg::CDseDiscoveryDlg(ui::Dialog* pParent, CallerContext& caller)
    : ui::Dialog(kTemplateId, pParent),
      state_(caller),
      SearchLoop({.maxInFlight = 512, .clock = [this] { return Host().Now(); }}),
      SelectionLoop({.clock = [this] { return Host().Now(); }}) {
  MapHandlers();
}

CDseDiscoveryDlg::CDseDiscoveryDlg(ui::Dialog* pParent, int callerCode)
    : ui::Dialog(kTemplateId, pParent),
      state_(callerCode),
      SearchLoop({.maxInFlight = 512, .clock = [this] { return Host().Now(); }}),
      SelectionLoop({.clock = [this] { return Host().Now(); }}) {
  MapHandlers();
}

void CDseDiscoveryDlg::MapHandlers() {
  MapCommand(IDC_START_DISCOVERY, Notify::Clicked, [this] { OnStartDiscovery(); });
  MapCommand(IDC_MANUAL_SELECTION, Notify::Clicked, [this] { OnManualSelection(); });
  MapNotify(IDC_DEVICE_LIST, Notify::ItemChanged,
            [this](NotifyInfo& info) { OnDeviceListItemChanged(info); });
  MapCommand(IDC_HELP, Notify::Clicked, [this] { OnHelp(); });
  MapCommand(IDC_ADVANCED, Notify::Clicked, [this] { OpenSettingsDialog(); });
  MapTimer([this](UINT_PTR nIDEvent) { OnTimer(nIDEvent); });
  MapClose([this] { OnClose(); });
  MapMessage(DocMonExitMessage,
             [this](WPARAM wParam, LPARAM lParam) { return OnDocMonExit(wParam, lParam); });
}

CDseDiscoveryDlg::~CDseDiscoveryDlg() { state_.SetDeviceRowObserver(nullptr); }

std::string CDseDiscoveryDlg::Text(UINT id) const {
  char szText[kTextBufferSize] = {};
  if (state_.Language() != nullptr) platform::LoadStringA(state_.Language(), id, szText, sizeof szText);
  return szText;
}

void CDseDiscoveryDlg::SetControlTexts(std::initializer_list<std::pair<int, UINT>> texts) {
  for (const auto& [nControlId, nStringId] : texts) SetDlgItemText(nControlId, Text(nStringId));
}

BOOL CDseDiscoveryDlg::OnInitDialog() {
  if (state_.Language() == nullptr) {
    ShowLanguageLibraryMissing(*this);
    return FALSE;
  }
  Dialog::OnInitDialog();

  DeviceLink.SubclassDlgItem(IDC_DEVICE_LINK, this);
  EnableDlgItem(IDC_DEVICE_LINK, FALSE);
  // Another program asked that no discovery dialog be shown: this one ends through Cancel,
  // and the rest of the start-up still runs.
  if (platform::NamedEvent::Exists(kNoDiscoveryEvent)) SendMessage(WM_CLOSE);
  ShowDlgItem(IDC_HELP, SW_HIDE);

  InsertColumns();
  CreateImageLists();
  if (const Control* animation = GetDlgItem(IDC_ANIMATION)) {
    const Rect place = animation->GetWindowRect();
    AnimationOrigin = {place.left, place.top};
  }
  SetControlTexts({{IDC_STATUS_TEXT, ids::kStatusIntro},
                   {IDC_DEVICE_INFO_LABEL, ids::kDeviceInformationLabel},
                   {IDC_START_DISCOVERY, ids::kStartDiscoveryButton}});

  state_.PrepareSearch(SearchPurpose::kInteractive);

  SetWindowText(Text(ids::kDiscoveryCaption));
  SetControlTexts({{IDC_STATUS_TEXT, ids::kStatusReady},
                   {IDC_START_DISCOVERY, ids::kStartDiscoveryButton},
                   {IDC_ADVANCED, ids::kAdvancedButton},
                   {IDC_MANUAL_SELECTION, ids::kManualSelectionButton}});
  // Without any transport no search can run and no printer can be reached.
  if (!state_.Transports().AnyAvailable()) {
    EnableDlgItem(IDC_MANUAL_SELECTION, FALSE);
  }
  SetControlTexts({{platform::IDOK, ids::kOkButton},
                   {platform::IDCANCEL, ids::kCancelButton},
                   {IDC_HELP, ids::kHelpButton}});
  // The credentials in use now, put back if the user cancels.
  state_.CacheWorkingIdFile();
  state_.SetDeviceRowObserver(this);
  return TRUE;
}

void CDseDiscoveryDlg::InsertColumns() {
  ListView* list = GetListView(IDC_DEVICE_LIST);
  if (list == nullptr) return;
  int nColumn = 0;
  for (const DeviceColumn& column : kDeviceColumns) {
    list->InsertColumn(nColumn++, Text(column.headingId), LVCFMT_LEFT, column.width);
  }
}

void CDseDiscoveryDlg::CreateImageLists() {
  if (std::optional<Bitmap> rows = Bitmap::Load(kRowBitmap)) {
    RowImages.Create(kRowImageSize, kRowImageSize, ILC_MASK | ILC_COLOR4, 0, 4);
    RowImages.Add(*rows, kRowTransparent);
    if (ListView* list = GetListView(IDC_DEVICE_LIST)) list->SetImageList(&RowImages);
  }
  if (std::optional<Bitmap> frames = Bitmap::Load(kAnimationBitmap)) {
    AnimationImages.Create(kAnimationImageSize, kAnimationImageSize, ILC_MASK | ILC_COLOR4, 0, 7);
    AnimationImages.Add(*frames, kAnimationTransparent);
  }
}

void CDseDiscoveryDlg::DoDataExchange(CDataExchange* pDX) {
  Dialog::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate) return;
  state_.SaveSearchSettings();
  const ListView* list = GetListView(IDC_DEVICE_LIST);
  const bool selected =
      list != nullptr && SelectedIndex >= 0 && SelectedIndex < list->GetItemCount();
  SelectedAddress = selected ? list->GetItemText(SelectedIndex, 1) : std::string();
  SelectedName = selected ? list->GetItemText(SelectedIndex, 0) : std::string();
}

BOOL CDseDiscoveryDlg::PreTranslateMessage(Msg* pMsg) {
  // F1 opens help although the Help button is hidden.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F1) OnHelp();
  return Dialog::PreTranslateMessage(pMsg);
}

void CDseDiscoveryDlg::OnClose() {
  if (SearchInProgress == 0 && ReadHoldsDialog == 0) DefaultClose();
}

void CDseDiscoveryDlg::OnHelp() {
  if (state_.Language() == nullptr) state_.LoadLanguageLibraryAgain();
  const std::filesystem::path page = HelpPageFor(kDiscoveryHelpContext);
  if (page.empty()) return;
  CloseHelpWindow();
  HelpWindow = Host().OpenHelpPage(this, page);
}

void CDseDiscoveryDlg::CloseHelpWindow() {
  if (HelpWindow == 0) return;
  Host().CloseHelp(HelpWindow);
  HelpWindow = 0;
}

LRESULT CDseDiscoveryDlg::OnDocMonExit(WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }

void CDseDiscoveryDlg::OnPaint(PaintDC& dc) {
  if (AnimationImages.IsCreated())
    dc.DrawImage(AnimationImages, AnimationFrame, AnimationOrigin, ILD_NORMAL);
}

void CDseDiscoveryDlg::OnDestroy() {
  state_.SetDeviceRowObserver(nullptr);
  Dialog::OnDestroy();
}

void CDseDiscoveryDlg::RowAdded(std::size_t index, const DeviceRow& row) {
  ListView* list = GetListView(IDC_DEVICE_LIST);
  if (list == nullptr) return;
  const int nRow = list->InsertItem(static_cast<int>(index), row.name, row.image);
  list->SetItemText(nRow, 1, row.address);
  list->SetItemText(nRow, 2, row.versionText);
  list->SetItemText(nRow, 3, row.location);
  list->SetItemText(nRow, 4, row.model);
}

void CDseDiscoveryDlg::RowRemoved(std::size_t index) {
  if (ListView* list = GetListView(IDC_DEVICE_LIST)) list->DeleteItem(static_cast<int>(index));
}

void CDseDiscoveryDlg::RowsCleared() {
  if (ListView* list = GetListView(IDC_DEVICE_LIST)) list->DeleteAllItems();
}

}  // namespace ps
