// The device list of a discovery, as data: the rows in the order they were added, and the
// history records of the rows whose address is a network address. The discovery state owns
// both; the discovery dialog shows the rows in its list view (columns 0 name, 1 address,
// 2 SNMP version, 3 location, 4 model) and is told of every change through the observer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ps {

// Images of the list's image list (bitmap 302): an ordinary row and a highlighted one.
inline constexpr int kDeviceRowImage = 2;
inline constexpr int kDeviceRowHighlightImage = 3;

struct DeviceRow {
  std::string name;         // column 0
  std::string address;      // column 1: as shown (an IPv6 address in its compressed form)
  std::string versionText;  // column 2: "V1/V2", language string 193 ("V3") or ""
  std::string location;     // column 3
  std::string model;        // column 4
  int image = kDeviceRowImage;
  int snmpVersion = 0;  // 1 or 3 as the row was found; 0 when neither
};

// One record of the discovery history: always -1, then the address as column 1 shows it.
struct HistoryRecord {
  int marker = -1;
  std::string address;
};

// Told of every change to the rows, so that a window can follow them one row at a time.
// Called on the thread that changed the rows.
class DeviceRowObserver {
 public:
  virtual ~DeviceRowObserver() = default;
  virtual void RowAdded(std::size_t index, const DeviceRow& row) = 0;
  virtual void RowRemoved(std::size_t index) = 0;
  virtual void RowsCleared() = 0;
};

}  // namespace ps
