// LocalTransports: what the inspection of the local network found (local_network_check.cpp):
// which transports the computer can use, its IPv4 address and its subnet mask. The discovery
// state holds it, the search plan reads it, and the Discovery Settings and Manual Selection
// dialogs are given it to read.
#pragma once

#include <string>

namespace ps {

struct LocalTransports {
  int TcpIpAvailable = 0;  // IPv4 or IPv6 (0/1)
  int IpxAvailable = 0;
  int IPv4Available = 0;
  int IPv6Available = 0;
  std::string SubnetMask = "0.0.0.0";  // dotted texts
  std::string LocalAddress;

  // Some transport reaches a printer.
  bool AnyAvailable() const { return IPv4Available != 0 || IpxAvailable != 0 || IPv6Available != 0; }

  bool operator==(const LocalTransports&) const = default;
};

}  // namespace ps
