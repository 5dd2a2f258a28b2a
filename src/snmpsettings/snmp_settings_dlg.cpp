// CSNMPSettingsDlg: initialisation, the two record loaders, the control states, Restore
// Default, Browse with its decryption check, and OK with the generation or copy of the
// working ID file.
#include "snmpsettings/snmp_settings_dlg.h"

#include <array>
#include <cstring>

#include "caller/module_state.h"
#include "modules/language_library.h"
#include "modules/string_ids.h"
#include "snmpsettings/caller_context.h"
#include "snmpsettings/id_file_sync.h"
#include "snmpsettings/id_file_texts.h"
#include "snmpsettings/snmp_settings_store.h"
#include "ui/data_exchange.h"
#include "ui/dialog_host.h"

namespace ps {

using namespace ps::ui;
using ps::platform::MB_ICONSTOP;
using ps::platform::MB_OK;

namespace {

// The controls of template 3002, named in resources/dialogs/3002.dlg.
using namespace ps::ids::dlg3002;

constexpr int kMaxCredentialChars = 32;
constexpr const char* kIdFileFirstText = "PGN";

constexpr std::array kLabelIds = {IDC_USER_NAME_LABEL, IDC_AUTH_PROTOCOL_LABEL,
                                  IDC_AUTH_PASSWORD_LABEL, IDC_PRIV_PROTOCOL_LABEL,
                                  IDC_PRIV_PASSWORD_LABEL};

struct ControlText {
  int nControlId;
  platform::UINT nStringId;
};
constexpr ControlText kControlTexts[] = {
    {IDC_VERSION_GROUP, ids::kVersionGroup},
    {IDC_VERSION_V1V2, ids::kVersionV1V2},
    {IDC_VERSION_V3, ids::kVersionV3},
    {IDC_VERSION_BOTH, ids::kVersionBoth},
    {IDC_V3_GROUP, ids::kSnmpV3Group},
    {IDC_USE_ID_FILE, ids::kUseIdFile},
    {IDC_BROWSE, ids::kBrowseButton},
    {IDC_USE_USER_PASSWORD, ids::kUseUserNamePassword},
    {IDC_USER_NAME_LABEL, ids::kUserNameLabel},
    {IDC_AUTH_PROTOCOL_LABEL, ids::kAuthProtocolLabel},
    {IDC_AUTH_PASSWORD_LABEL, ids::kAuthPasswordLabel},
    {IDC_PRIV_PROTOCOL_LABEL, ids::kPrivProtocolLabel},
    {IDC_PRIV_PASSWORD_LABEL, ids::kPrivPasswordLabel},
    {IDC_RESTORE_DEFAULT, ids::kRestoreDefaultButton},
    {platform::IDOK, ids::kOkButton},
    {platform::IDCANCEL, ids::kCancelButton},
};

// Overwrites a secret before its memory is given back.
void WipeText(std::string& strText) {
  explicit_bzero(strText.data(), strText.size());
  strText.clear();
}

// The four texts of an ID file in zero-filled buffers of the cipher's size, wiped when they
// go.
using IdFileTexts = WipedIdFileTexts<kIdFileTextBufferSize>;

// Copies a text into an ID-file buffer; false when it does not fit whole (a cut password
// would make an ID file with credentials the user never typed).
bool CopyIdFileText(char (&szBuffer)[kIdFileTextBufferSize], const std::string& strText) {
  if (strText.size() > static_cast<std::size_t>(kIdFileMaxTextLength)) return false;
  strText.copy(szBuffer, strText.size());
  szBuffer[strText.size()] = '\0';
  return true;
}

}  // namespace

CSNMPSettingsDlg::CSNMPSettingsDlg(ui::Dialog* pParent)
    : Dialog(kTemplateId, pParent), LanguageLib(std::make_unique<LanguageLibrary>()) {
  MapCommand(IDC_BROWSE, Notify::Clicked, [this] { OnBrowse(); });
  MapCommand(IDC_RESTORE_DEFAULT, Notify::Clicked, [this] { RestoreDefaults(); });
  for (int nId : {IDC_VERSION_V1V2, IDC_VERSION_V3, IDC_VERSION_BOTH, IDC_USE_ID_FILE,
                  IDC_USE_USER_PASSWORD}) {
    MapCommand(nId, Notify::Clicked, [this] { UpdateControlStates(); });
  }
  MapCommand(IDC_PRIV_PROTOCOL, Notify::SelectionChanged, [this] { UpdateControlStates(); });
  MapCommand(IDC_AUTH_PROTOCOL, Notify::EditChanged, [this] { UpdateControlStates(); });
  for (int nId : {IDC_USER_NAME, IDC_AUTH_PASSWORD, IDC_PRIV_PASSWORD}) {
    MapCommand(nId, Notify::TextChanged, [this] { UpdateControlStates(); });
  }
  MapClose([this] {
    ReleaseLibraries();
    DefaultClose();
  });
}

CSNMPSettingsDlg::~CSNMPSettingsDlg() { WipePasswords(); }

void CSNMPSettingsDlg::DoDataExchange(ui::CDataExchange* pDX) {
  Dialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_USER_NAME, UserName);
  DDV_MaxChars(pDX, UserName, kMaxCredentialChars);
  DDX_Text(pDX, IDC_AUTH_PASSWORD, AuthPassword);
  DDV_MaxChars(pDX, AuthPassword, kMaxCredentialChars);
  DDX_Text(pDX, IDC_PRIV_PASSWORD, PrivPassword);
  DDV_MaxChars(pDX, PrivPassword, kMaxCredentialChars);
  DDX_Radio(pDX, IDC_VERSION_V1V2, VersionRadio);
  DDX_Radio(pDX, IDC_USE_ID_FILE, CredentialRadio);
  DDX_Text(pDX, IDC_ID_FILE_PATH, IdFileText);
}

BOOL CSNMPSettingsDlg::OnInitDialog() {
  LanguageLib = std::make_unique<LanguageLibrary>();
  IdFileLibrary = std::make_unique<CipherLibrary>(*LanguageLib);
  if (!LanguageLib->IsLoaded()) {
    ShowLanguageLibraryMissing(*this);
    return FALSE;
  }

  Dialog::OnInitDialog();
  EnableDlgItem(IDC_VERSION_BOTH, AllowCombinedVersion != 0);
  SetTexts();
  FillProtocolCombos();
  EnableLabels(FALSE);

  TargetIdFilePath = CSnmpSettingsStore(CallerCode).WorkingIdFile();

  UpdateData(TRUE);
  RestoreDefaults();

  if (IdFileLibrary->IsLoaded()) {
    if (CallerCode == kProfileFormCallerCode) {
      LoadProfileRecord();
    } else {
      LoadRegistryRecord();
    }
    UpdateControlStates();
  } else {
    // Without the cipher no ID file can be read or made: only version 1/2c can be chosen.
    EnableDlgItem(IDC_VERSION_V3, FALSE);
    EnableDlgItem(IDC_VERSION_BOTH, FALSE);
  }
  return TRUE;
}

void CSNMPSettingsDlg::SetTexts() {
  SetWindowText(LanguageLib->Load(ids::kSnmpSettingsCaption));
  for (const auto& text : kControlTexts) {
    SetDlgItemText(text.nControlId, LanguageLib->Load(text.nStringId));
  }
}

void CSNMPSettingsDlg::FillProtocolCombos() {
  if (ComboBox* pAuth = GetComboBox(IDC_AUTH_PROTOCOL)) {
    pAuth->AddString(LanguageLib->Load(ids::kAuthHmacMd5));
    pAuth->AddString(LanguageLib->Load(ids::kAuthHmacSha));
    pAuth->SetCurSel(0);
  }
  if (ComboBox* pPriv = GetComboBox(IDC_PRIV_PROTOCOL)) {
    pPriv->AddString(LanguageLib->Load(ids::kPrivNone));
    pPriv->AddString(LanguageLib->Load(ids::kPrivDes));
    pPriv->SetCurSel(0);
  }
}

void CSNMPSettingsDlg::EnableLabels(BOOL bEnable) {
  for (int nId : kLabelIds) EnableDlgItem(nId, bEnable);
}

void CSNMPSettingsDlg::ApplyStoredRecord(const SnmpSettingsRecord& record) {
  IdFilePathValue = record.strIdFilePath;
  IdFileText = record.strLastSelectedIdFilePath;
  switch (record.nVersion) {
    case kSnmpVersionV3:
      VersionRadio = 1;
      break;
    case kSnmpVersionBoth:
      if (AllowCombinedVersion) {
        VersionRadio = 2;
      } else {
        // The combined choice is not offered here: fall back to 1/2c, and the stored ID file
        // is not this dialog's to show.
        VersionRadio = 0;
        IdFilePathValue.clear();
      }
      break;
    default:
      VersionRadio = 0;
      break;
  }
}

bool CSNMPSettingsDlg::LoadRegistryRecord() {
  UpdateData(TRUE);
  SnmpSettingsRecord record{0, IdFilePathValue, IdFileText};
  if (!CSnmpSettingsStore(CallerCode).ReadRegistryRecord(record)) return false;
  ApplyStoredRecord(record);
  CredentialRadio = IdFilePathValue.empty() ? kCredentialIdFile : kCredentialUserPassword;
  UpdateData(FALSE);
  return true;
}

bool CSNMPSettingsDlg::LoadProfileRecord() {
  UpdateData(TRUE);
  SnmpSettingsRecord record{0, IdFilePathValue, IdFileText};
  if (!CSnmpSettingsStore(CallerCode).ReadProfileRecord(record)) return false;
  ApplyStoredRecord(record);
  // The profile form reads the credential mode the other way round from the registry form.
  CredentialRadio = IdFilePathValue.empty() ? kCredentialUserPassword : kCredentialIdFile;
  if (VersionRadio == 0) CredentialRadio = kCredentialIdFile;
  UpdateData(FALSE);
  return true;
}

void CSNMPSettingsDlg::UpdateControlStates() {
  UpdateData(TRUE);
  if (VersionRadio == 0) {
    for (int nId :
         {IDC_USE_ID_FILE, IDC_USE_USER_PASSWORD, IDC_ID_FILE_PATH, IDC_USER_NAME,
          IDC_AUTH_PASSWORD, IDC_PRIV_PASSWORD, IDC_BROWSE, IDC_AUTH_PROTOCOL, IDC_PRIV_PROTOCOL}) {
      EnableDlgItem(nId, FALSE);
    }
    EnableDlgItem(platform::IDOK, TRUE);
    EnableLabels(FALSE);
  } else if (VersionRadio == 1 || VersionRadio == 2) {
    EnableDlgItem(IDC_USE_ID_FILE, TRUE);
    EnableDlgItem(IDC_USE_USER_PASSWORD, TRUE);
    EnableDlgItem(platform::IDOK, FALSE);
    EnableLabels(FALSE);
    if (CredentialRadio == kCredentialIdFile) {
      EnableDlgItem(IDC_ID_FILE_PATH, TRUE);
      EnableDlgItem(IDC_BROWSE, TRUE);
      EnableDlgItem(platform::IDOK, !IdFileText.empty());
      for (int nId : {IDC_PRIV_PASSWORD, IDC_USER_NAME, IDC_AUTH_PASSWORD, IDC_AUTH_PROTOCOL,
                      IDC_PRIV_PROTOCOL}) {
        EnableDlgItem(nId, FALSE);
      }
    } else if (CredentialRadio == kCredentialUserPassword) {
      EnableLabels(TRUE);
      for (int nId : {IDC_PRIV_PASSWORD, IDC_USER_NAME, IDC_AUTH_PASSWORD, IDC_AUTH_PROTOCOL,
                      IDC_PRIV_PROTOCOL}) {
        EnableDlgItem(nId, TRUE);
      }
      EnableDlgItem(IDC_ID_FILE_PATH, FALSE);
      EnableDlgItem(IDC_BROWSE, FALSE);
      bool bComplete = !UserName.empty() && !AuthPassword.empty() && !PrivPassword.empty();
      const ComboBox* pPriv = GetComboBox(IDC_PRIV_PROTOCOL);
      const int nPrivItem = pPriv ? pPriv->GetCurSel() : CB_ERR;
      if (nPrivItem == 0) {
        // No privacy: its password is not used.
        WipeText(PrivPassword);
        EnableDlgItem(IDC_PRIV_PASSWORD, FALSE);
        bComplete = !UserName.empty() && !AuthPassword.empty();
      } else if (nPrivItem == 1) {
        EnableDlgItem(IDC_PRIV_PASSWORD, TRUE);
      }
      EnableDlgItem(platform::IDOK, bComplete);
    }
  }
  UpdateData(FALSE);
}

void CSNMPSettingsDlg::RestoreDefaults() {
  UpdateData(TRUE);
  VersionRadio = 0;
  CredentialRadio = kCredentialIdFile;
  GotoDlgCtrl(GetDlgItem(IDC_RESTORE_DEFAULT));
  if (ComboBox* pAuth = GetComboBox(IDC_AUTH_PROTOCOL)) pAuth->SetCurSel(0);
  if (ComboBox* pPriv = GetComboBox(IDC_PRIV_PROTOCOL)) pPriv->SetCurSel(0);
  WipeText(AuthPassword);
  IdFilePathValue.clear();
  WipeText(PrivPassword);
  UserName.clear();
  IdFileText.clear();
  UpdateData(FALSE);
  UpdateControlStates();
}

void CSNMPSettingsDlg::OnBrowse() {
  const OpenFileOptions options{.filterName = "ID Files (*.id)",
                                .filterPattern = "*.id",
                                .defaultExtension = "id",
                                .initialFile = "*.id",
                                .fileMustExist = true};
  const std::optional<std::string> strChosen = Host().GetOpenFileName(this, options);
  if (!strChosen) return;
  IdFileText = *strChosen;
  UpdateData(FALSE);

  if (ChosenIdFileDecrypts()) {
    EnableDlgItem(platform::IDOK, TRUE);
  } else {
    ReportUnreadableIdFile();
  }
}

bool CSNMPSettingsDlg::ChosenIdFileDecrypts() {
  // Only whether the file decrypts matters here; its texts are wiped at once.
  IdFileTexts texts;
  int nAuthCode = 0;
  int nPrivCode = 0;
  return IdFileLibrary &&
         IdFileLibrary->DecryptIDFile(IdFileText.c_str(), texts.szFirstText, texts.szUserName,
                                      texts.szAuthPassword, texts.szPrivPassword, &nAuthCode,
                                      &nPrivCode) != 0;
}

void CSNMPSettingsDlg::ReportUnreadableIdFile() {
  MessageBox(LanguageLib->Load(ids::kIdFileUnreadable), LanguageLib->Load(ids::kErrorCaption),
             MB_OK | MB_ICONSTOP);
}

bool CSNMPSettingsDlg::WriteRecord() {
  CSnmpSettingsStore store(CallerCode);
  if (CallerCode == kProfileFormCallerCode) {
    return store.WriteProfileSettings(VersionRadio, CredentialRadio, IdFilePathValue, IdFileText,
                                      TargetIdFilePath);
  }
  return store.WriteRegistrySettings(VersionRadio, CredentialRadio, IdFilePathValue, IdFileText,
                                     TargetIdFilePath);
}

bool CSNMPSettingsDlg::GenerateWorkingIdFile() {
  if (!IdFileLibrary) return false;
  const ComboBox* pAuth = GetComboBox(IDC_AUTH_PROTOCOL);
  const ComboBox* pPriv = GetComboBox(IDC_PRIV_PROTOCOL);
  const int nAuthCode = (pAuth ? pAuth->GetCurSel() : CB_ERR) + 1;
  const int nPrivCode = (pPriv ? pPriv->GetCurSel() : CB_ERR) + 1;
  IdFileTexts texts;
  if (!CopyIdFileText(texts.szFirstText, kIdFileFirstText) ||
      !CopyIdFileText(texts.szUserName, UserName) ||
      !CopyIdFileText(texts.szAuthPassword, AuthPassword) ||
      !CopyIdFileText(texts.szPrivPassword, PrivPassword)) {
    return false;
  }
  return IdFileLibrary->EncryptIDFile(TargetIdFilePath.c_str(), texts.szFirstText, texts.szUserName,
                                      texts.szAuthPassword, texts.szPrivPassword, nAuthCode,
                                      nPrivCode) != 0;
}

bool CSNMPSettingsDlg::CopyChosenIdFile() { return CopyFileOver(IdFileText, TargetIdFilePath); }

void CSNMPSettingsDlg::OnOK() {
  // OK stays enabled after Browse picked a file that does not decrypt when it was enabled
  // before; copying that file would replace working credentials with unusable ones, so it is
  // refused before anything is written.
  if ((VersionRadio == 1 || VersionRadio == 2) && CredentialRadio == kCredentialIdFile &&
      !ChosenIdFileDecrypts()) {
    ReportUnreadableIdFile();
    return;
  }
  if (VersionRadio != 1 && VersionRadio != 2) {
    WriteRecord();
    Dialog::OnOK();
    return;
  }
  // The record is written only once the working ID file is in place: a record that named a
  // file that is not there, or other credentials than the chosen ones, would outlive a failed
  // OK and a Cancel after it. Only the last folder level of the working file's path is made.
  CreateIdFileFolder(TargetIdFilePath);
  if (CredentialRadio == kCredentialUserPassword) {
    if (!GenerateWorkingIdFile()) {
      MessageBox("Unable to Generate IDFIle", "Error", MB_OK | MB_ICONSTOP);
      return;
    }
    UpdateData(TRUE);
    IdFilePathValue = TargetIdFilePath;
    UpdateData(FALSE);
  } else if (CredentialRadio == kCredentialIdFile) {
    // A copy that failed would leave the discovery on other credentials than the ones
    // chosen, so it is reported and the dialog stays open, as for a failed generation.
    if (!CopyChosenIdFile()) {
      MessageBox(LanguageLib->Load(ids::kIdFileCopyFailed), LanguageLib->Load(ids::kErrorCaption),
                 MB_OK | MB_ICONSTOP);
      return;
    }
  }
  WriteRecord();
  // The first commit is the current discovery caller's, whichever caller this dialog edits.
  SyncIdFiles(kSyncFirstCommit, CallerContext::SnmpSettingsCaller());
  Dialog::OnOK();
}

void CSNMPSettingsDlg::ReleaseLibraries() {
  IdFileLibrary.reset();
  LanguageLib.reset();
}

void CSNMPSettingsDlg::WipePasswords() {
  WipeText(AuthPassword);
  WipeText(PrivPassword);
}

void CSNMPSettingsDlg::OnDestroy() {
  ReleaseLibraries();
  WipePasswords();
  Dialog::OnDestroy();
}

int ShowSnmpSettingsDialog(int nCallerCode, unsigned char bAllowCombinedVersion) {
  CSNMPSettingsDlg dlg;
  dlg.SetAllowCombinedVersion(bAllowCombinedVersion);
  dlg.SetCallerCode(nCallerCode);
  return dlg.DoModal() == platform::IDOK ? 1 : 0;
}

}  // namespace ps
