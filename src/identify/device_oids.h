// The objects that the device identification and the installer report read from a device.
#pragma once

namespace ps {

inline constexpr const char* kSysObjectIdOid = "1.3.6.1.2.1.1.2.0";
inline constexpr const char* kSysNameOid = "1.3.6.1.2.1.1.5.0";
// The controller's name object. Controllers of the families serve it with ".1" appended; the
// PC-based models serve it as it stands.
inline constexpr const char* kControllerNameOid = "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.2.1";
// The controller model of a PC-based controller ("QV-7720", "QV-7730").
inline constexpr const char* kControllerModelOid = "1.3.6.1.4.1.271828.2.3.50.1.2.3.1.3.1";
inline constexpr const char* kControllerLocationOid = "1.3.6.1.4.1.271828.2.3.50.1.2.4.1.4.1.1";
// The device description column of the host resources table (read with GETNEXT).
inline constexpr const char* kDeviceDescrColumnOid = "1.3.6.1.2.1.25.3.2.1.3";

}  // namespace ps
