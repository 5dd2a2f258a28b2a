// The ids of the numbered texts of the language library (QXDSCVLG, modules/lang): every
// caption, label and message the user sees, the registry key paths, the per-caller folder and
// file names, and the cipher library's file name. Grouped by use; kAllStringIds lists each id
// once, and a test checks that the built library holds a text for every one of them.
//
// Texts are loaded into 256-byte buffers (260 for key paths and folders); every text of the
// shipped table fits 255 bytes.
#pragma once

#include <array>

#include "platform/win32_types.h"

namespace ps::ids {

using platform::UINT;

// --- Buttons shared by the dialogs
inline constexpr UINT kAdvancedButton = 1;          // "&Advanced..."
inline constexpr UINT kHelpButton = 2;              // "Help"
inline constexpr UINT kCancelButton = 3;            // "Cancel"
inline constexpr UINT kOkButton = 4;                // "OK"
inline constexpr UINT kSearchNowButton = 16;        // control 301 while a search waits
inline constexpr UINT kStartDiscoveryButton = 17;   // control 301 when idle
inline constexpr UINT kManualSelectionButton = 41;  // "&Manual Selection"
inline constexpr UINT kSnmpSettingsButton = 190;    // "&SNMP Settings" (control 3039)
inline constexpr UINT kRestoreDefaultButton = 204;  // SNMP settings dialog, control 3035
inline constexpr UINT kBrowseButton = 212;          // SNMP settings dialog, control 3028

// --- Discovery dialog (template 15010)
inline constexpr UINT kDiscoveryCaption = 50;        // "Local Discovery"
inline constexpr UINT kDeviceInformationLabel = 71;  // static 217
inline constexpr UINT kColumnName = 14;              // device list column 0
inline constexpr UINT kColumnAddress = 15;           // column 1
inline constexpr UINT kColumnSnmpVersion = 205;      // column 2
inline constexpr UINT kColumnLocation = 18;          // column 3
inline constexpr UINT kColumnModel = 59;             // column 4
inline constexpr UINT kStatusIntro = 19;             // static 208 while the dialog starts
inline constexpr UINT kStatusReady = 40;             // static 208 once it has started
inline constexpr UINT kStatusSearching = 20;         // static 208 while a search runs
inline constexpr UINT kStatusFinishing = 22;         // static 208 in the closing step
inline constexpr UINT kStatusSearchDone = 21;        // static 208 after a search

// --- Discovery settings dialog (template 15011)
inline constexpr UINT kDiscoverySettingsCaption = 70;  // "Discovery Settings"
inline constexpr UINT kDevicesGroup = 12;              // group box 209
inline constexpr UINT kNetworkGroup = 13;              // group box 210
inline constexpr UINT kEnableIpxSearch = 42;           // check box 321
inline constexpr UINT kEnableTcpIpSearch = 6;          // check box 303
inline constexpr UINT kSearchLocalSubnet = 7;          // radio 308
inline constexpr UINT kSpecifyRange = 8;               // radio 311
inline constexpr UINT kRangeFromLabel = 9;             // "From:"
inline constexpr UINT kRangeToLabel = 10;              // "To:"
inline constexpr UINT kIPv4Label = 134;                // "IPv4" (also the manual selection)
inline constexpr UINT kIPv6Label = 135;                // "IPv6" (also the manual selection)

// --- Manual selection dialog (template 102)
inline constexpr UINT kManualSelectionCaption = 69;  // "Manual Selection"
inline constexpr UINT kIpAddressLabel = 44;          // "IP Address :"
inline constexpr UINT kIpxAddressLabel = 87;         // "IPX Address :"
inline constexpr UINT kNameLabel = 43;               // "Name : "
inline constexpr UINT kLocationLabel = 45;           // "Location : "

// --- SNMP settings dialog (template 3002)
inline constexpr UINT kSnmpSettingsCaption = 213;  // "SNMP Settings"
inline constexpr UINT kVersionGroup = 191;         // "Version"
// The SNMP version texts. The device list shows kVersionV3 for SNMPv3 rows, and several
// places recognise those rows by the exact text "V3": it must stay "V3" in every language.
inline constexpr UINT kVersionV1V2 = 192;          // "V1,V2"
inline constexpr UINT kVersionV3 = 193;            // "V3"
inline constexpr UINT kVersionBoth = 194;          // "V1,V2 /V3"
inline constexpr UINT kSnmpV3Group = 196;          // "SNMP V3"
inline constexpr UINT kUseIdFile = 197;            // radio 3024
inline constexpr UINT kUseUserNamePassword = 198;  // radio 3029
inline constexpr UINT kUserNameLabel = 199;
inline constexpr UINT kAuthProtocolLabel = 200;
inline constexpr UINT kAuthPasswordLabel = 201;
inline constexpr UINT kPrivProtocolLabel = 202;
inline constexpr UINT kPrivPasswordLabel = 203;
inline constexpr UINT kAuthHmacMd5 = 207;  // combo 3033, item 1 (code 1)
inline constexpr UINT kAuthHmacSha = 208;  // combo 3033, item 2 (code 2)
inline constexpr UINT kPrivNone = 209;     // combo 3034, item 1 (code 1)
inline constexpr UINT kPrivDes = 210;      // combo 3034, item 2 (code 2)

// --- Message-box captions
inline constexpr UINT kErrorCaption = 46;    // with the stop icon
inline constexpr UINT kWarningCaption = 26;  // with the exclamation icon

// --- Messages
inline constexpr UINT kInvalidIPv4Range = 24;  // range all 255, or To below From
// A format taking four integers: installed major and minor, required major and minor. It is
// shown when the NetWare client's version query failed, so the installed version it gets is
// whatever that failed query left.
inline constexpr UINT kNetwareVersionFormat = 25;
inline constexpr UINT kDeviceListFull = 47;       // 64 rows
inline constexpr UINT kHandOverWriteFailed = 49;  // a "Last Selected" value not written
inline constexpr UINT kNameMissing = 51;
inline constexpr UINT kNameTooLong = 52;      // more than 32 characters
inline constexpr UINT kLocationTooLong = 53;  // more than 64 characters
inline constexpr UINT kZeroIPv4Address = 54;  // 0.0.0.0 (address or whole range)
inline constexpr UINT kDuplicateDevice = 60;
inline constexpr UINT kIpxNetworkLength = 88;
inline constexpr UINT kIpxNodeLength = 89;
inline constexpr UINT kIpxNetworkSpace = 90;
inline constexpr UINT kIpxNodeSpace = 91;
inline constexpr UINT kIpxNetworkInvalid = 92;
inline constexpr UINT kIpxNodeInvalid = 93;
inline constexpr UINT kNoTransportChosen = 98;
inline constexpr UINT kNoFamilyChosen = 111;
inline constexpr UINT kBroadcastIPv4Address = 119;  // 255.255.255.255 typed in
inline constexpr UINT kInvalidIPv6Address = 133;
inline constexpr UINT kNoIpVersionChosen = 136;
inline constexpr UINT kIPv6RangeMissing = 137;  // empty or unspecified IPv6 text
inline constexpr UINT kInvalidIPv6Range = 138;
inline constexpr UINT kIdFileUnreadable = 206;
inline constexpr UINT kV3DeviceNotAnswering = 211;
// The SNMP settings dialog's OK could not put the chosen ID file in place.
inline constexpr UINT kIdFileCopyFailed = 229;
// Manual Selection: a link-local IPv6 address typed without "%interface".
inline constexpr UINT kLinkLocalNeedsInterface = 240;
// Manual Selection: the "%interface" of an IPv6 address names no interface of this computer.
inline constexpr UINT kUnknownInterface = 241;
// Discovery Settings: an IPv6 range bound with "%interface".
inline constexpr UINT kIPv6RangeBoundWithInterface = 242;

// --- Controller families in the family check list
inline constexpr UINT kFamilyAlder = 55;
inline constexpr UINT kFamilyElm = 78;
inline constexpr UINT kFamilyDogwood = 94;
inline constexpr UINT kFamilyCedar = 110;
inline constexpr UINT kFamilyBirch = 112;
inline constexpr UINT kFamilyHazel = 118;
inline constexpr UINT kFamilyJuniper = 117;
inline constexpr UINT kFamilyLarch = 129;
inline constexpr UINT kFamilyMaple = 128;
inline constexpr UINT kFamilyOak = 165;
inline constexpr UINT kFamilyPine = 167;
inline constexpr UINT kFamilyRowan = 166;
inline constexpr UINT kFamilySpruce = 181;
inline constexpr UINT kFamilyWillow = 182;

// --- The two model names under which a QV7720 controller reports itself
inline constexpr UINT kQV7720ModelName = 67;
inline constexpr UINT kQV7720OtherModelName = 68;

// --- Registry key paths under HKEY_CURRENT_USER
// The settings key of each caller type.
inline constexpr UINT kSettingsKeyType1 = 149;
inline constexpr UINT kSettingsKeyType2 = 143;
inline constexpr UINT kSettingsKeyType3And4 = 144;
// Base keys of the caller families; callers append "\LastDiscovered", "\Installer" or a
// folder text. 139 is also the key of the SNMP settings record.
inline constexpr UINT kSnmpSettingsBaseKey = 139;
inline constexpr UINT kToolsBaseKey = kSnmpSettingsBaseKey;  // history and timeout, 12 and 21
inline constexpr UINT kHandOverBaseKey = 141;       // + "\Installer"; timeout key of other callers
inline constexpr UINT kHistoryBaseKey = 142;        // history of most callers
inline constexpr UINT kDocMonBaseKey = 147;         // timeout key of callers 4 and 5
inline constexpr UINT kDocMonHistoryBaseKey = 148;  // history of callers 4 and 5
// The installer report's key, written with doubled backslashes that the report undoubles.
inline constexpr UINT kInstallerReportKey = 146;

// --- Folders and files in the user's home folder ("\" and one name each)
inline constexpr UINT kFolderContactBrowser = 214;  // caller 132
inline constexpr UINT kFolderCaller134 = 216;
inline constexpr UINT kFolderXrWatcher = 217;  // caller 130
inline constexpr UINT kFolderPnl = 218;        // caller 133
inline constexpr UINT kFolderZj = 222;         // caller 129
inline constexpr UINT kFolderCaller141 = 223;
// The ID-file folder of every caller without a folder of its own above.
inline constexpr UINT kFolderOtherCallers = 228;
inline constexpr UINT kProfileFolder = 226;  // the SNMP settings profile of caller 141
inline constexpr UINT kProfileFileName = 227;

// --- The ID-file cipher library's file name ("QXIDCRYP.dll")
inline constexpr UINT kCipherLibraryName = 224;

// Every id above, once.
inline constexpr std::array kAllStringIds = {
    // buttons
    kAdvancedButton, kHelpButton, kCancelButton, kOkButton, kSearchNowButton, kStartDiscoveryButton,
    kManualSelectionButton, kSnmpSettingsButton, kRestoreDefaultButton, kBrowseButton,
    // discovery dialog
    kDiscoveryCaption, kDeviceInformationLabel, kColumnName, kColumnAddress, kColumnSnmpVersion,
    kColumnLocation, kColumnModel, kStatusIntro, kStatusReady, kStatusSearching, kStatusFinishing,
    kStatusSearchDone,
    // discovery settings dialog
    kDiscoverySettingsCaption, kDevicesGroup, kNetworkGroup, kEnableIpxSearch, kEnableTcpIpSearch,
    kSearchLocalSubnet, kSpecifyRange, kRangeFromLabel, kRangeToLabel, kIPv4Label, kIPv6Label,
    // manual selection dialog
    kManualSelectionCaption, kIpAddressLabel, kIpxAddressLabel, kNameLabel, kLocationLabel,
    // SNMP settings dialog
    kSnmpSettingsCaption, kVersionGroup, kVersionV1V2, kVersionV3, kVersionBoth, kSnmpV3Group,
    kUseIdFile, kUseUserNamePassword, kUserNameLabel, kAuthProtocolLabel, kAuthPasswordLabel,
    kPrivProtocolLabel, kPrivPasswordLabel, kAuthHmacMd5, kAuthHmacSha, kPrivNone, kPrivDes,
    // captions
    kErrorCaption, kWarningCaption,
    // messages
    kInvalidIPv4Range, kNetwareVersionFormat, kDeviceListFull, kHandOverWriteFailed, kNameMissing,
    kNameTooLong, kLocationTooLong, kZeroIPv4Address, kDuplicateDevice, kIpxNetworkLength,
    kIpxNodeLength, kIpxNetworkSpace, kIpxNodeSpace, kIpxNetworkInvalid, kIpxNodeInvalid,
    kNoTransportChosen, kNoFamilyChosen, kBroadcastIPv4Address, kInvalidIPv6Address,
    kNoIpVersionChosen, kIPv6RangeMissing, kInvalidIPv6Range, kIdFileUnreadable,
    kV3DeviceNotAnswering, kIdFileCopyFailed, kLinkLocalNeedsInterface, kUnknownInterface,
    kIPv6RangeBoundWithInterface,
    // families and models
    kFamilyAlder, kFamilyElm, kFamilyDogwood, kFamilyCedar, kFamilyBirch, kFamilyHazel,
    kFamilyJuniper, kFamilyLarch, kFamilyMaple, kFamilyOak, kFamilyPine, kFamilyRowan,
    kFamilySpruce, kFamilyWillow, kQV7720ModelName, kQV7720OtherModelName,
    // registry keys
    kSettingsKeyType1, kSettingsKeyType2, kSettingsKeyType3And4, kSnmpSettingsBaseKey,
    kHandOverBaseKey, kHistoryBaseKey, kDocMonBaseKey, kDocMonHistoryBaseKey, kInstallerReportKey,
    // folders and files
    kFolderContactBrowser, kFolderCaller134, kFolderXrWatcher, kFolderPnl, kFolderZj,
    kFolderCaller141, kFolderOtherCallers, kProfileFolder, kProfileFileName,
    // cipher library
    kCipherLibraryName};

}  // namespace ps::ids
