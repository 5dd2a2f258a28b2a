// CSNMPSettingsDlg: the modal "SNMP Settings" dialog (template 3002). The user chooses the SNMP
// version the discovery uses (1/2c, 3 or both) and, for SNMPv3, either an existing ID file or
// a user name with authentication and privacy protocols and passwords, from which OK
// generates the caller's working ID file. OK puts the working ID file in place and only then
// writes the caller's SNMP settings record (CSnmpSettingsStore); when the file cannot be made
// or copied the record stays as it was. Cancel changes nothing on disk.
//
// Passwords live only in the dialog's members and the ID-file buffers while it runs; they are
// wiped when the dialog's window goes and never reach the record, a message or a log.
#pragma once

#include <memory>
#include <string>

#include "modules/cipher_library.h"
#include "modules/language_library.h"
#include "snmpsettings/snmp_settings_store.h"
#include "ui/dialog.h"
#include "ui/dialog_ids/dlg3002.h"

namespace ps {

class CSNMPSettingsDlg : public ui::Dialog {
 public:
  static constexpr int kTemplateId = ids::dlg3002::kTemplateId;

  // pParent: all callers pass none. Loads the language library.
  explicit CSNMPSettingsDlg(ui::Dialog* pParent = nullptr);
  ~CSNMPSettingsDlg() override;

  // Both are set after construction and before DoModal. Non-zero: the combined version
  // ("V1,V2 /V3") may be chosen.
  void SetAllowCombinedVersion(unsigned char bAllow) { AllowCombinedVersion = bAllow; }
  void SetCallerCode(int nCallerCode) { CallerCode = nCallerCode; }

 protected:
  void DoDataExchange(ui::CDataExchange* pDX) override;
  ui::BOOL OnInitDialog() override;
  void OnOK() override;
  // However the dialog closes: both libraries are released and the passwords wiped.
  void OnDestroy() override;

 private:
  void UpdateControlStates();
  void RestoreDefaults();
  void OnBrowse();
  bool LoadRegistryRecord();
  bool LoadProfileRecord();
  // The paths and the version radio from a record read in either form.
  void ApplyStoredRecord(const SnmpSettingsRecord& record);
  bool WriteRecord();
  bool GenerateWorkingIdFile();
  bool CopyChosenIdFile();
  bool ChosenIdFileDecrypts();
  void ReportUnreadableIdFile();
  void SetTexts();
  void FillProtocolCombos();
  void EnableLabels(ui::BOOL bEnable);
  void ReleaseLibraries();
  void WipePasswords();

  // Members named as the dialog's data (control ids in the template).
  std::string UserName;         // edit 3026, at most 32 characters
  std::string AuthPassword;     // edit 3030, at most 32 characters
  std::string PrivPassword;     // edit 3031, at most 32 characters
  std::string IdFilePathValue;  // the record's "IDFilePath" (no control)
  int VersionRadio = 0;         // 3020/3021/3022: 0 = 1/2c, 1 = SNMPv3, 2 = both
  int CredentialRadio = 0;      // 3024/3029: 0 = ID file, 1 = user name and password
  std::string IdFileText;       // read-only edit 3023: the chosen ID file
  unsigned char AllowCombinedVersion = 0;
  std::unique_ptr<LanguageLibrary> LanguageLib;
  std::unique_ptr<CipherLibrary> IdFileLibrary;
  int CallerCode = 0;
  std::string TargetIdFilePath;  // the caller's working ID file (the record's key and the
                                 // other paths come from a CSnmpSettingsStore of CallerCode)
};

// What CallSNMPSettingsDlg does: runs the dialog for the caller code, the combined version
// offered when bAllowCombinedVersion is non-zero; 1 when it was closed with OK, else 0.
int ShowSnmpSettingsDialog(int nCallerCode, unsigned char bAllowCombinedVersion);

}  // namespace ps
