// A real net-snmp agent (snmpd) for the engine's tests, on 127.0.0.1 and ::1 at a free high
// port, with a configuration of its own in a temporary folder: community "public", SNMPv3
// users md5des (MD5/DES), shades (SHA/DES),
// authonly (MD5, no privacy) and noauth, and a few objects with known values.
// Started by the test, ended by its pid, its folder removed; when the test process dies
// instead, the agent dies with it and the next agent removes the folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace ps::snmp::testing {

struct LoopbackSnmpdValues {
  static constexpr const char* kSysObjectId = "1.3.6.1.4.1.271828.2.3.15.1";
  static constexpr const char* kSysName = "loopback-printer";
  static constexpr const char* kSysLocation = "Lab bench 3";
  static constexpr const char* kPrinterNameOid = "1.3.6.1.2.1.43.5.1.1.16.1";
  static constexpr const char* kPrinterName = "Elm 2400";
  // The port object the discovery's hand-over reads from a selected printer.
  static constexpr const char* kPortOid = "1.3.6.1.4.1.271828.2.3.50.1.6.1.2.1.1.7.1.1";
  static constexpr const char* kPort = "9100";
};

class LoopbackSnmpd {
 public:
  // Starts the agent; available() is false when snmpd is not installed or would not start.
  LoopbackSnmpd();
  ~LoopbackSnmpd();
  LoopbackSnmpd(const LoopbackSnmpd&) = delete;
  LoopbackSnmpd& operator=(const LoopbackSnmpd&) = delete;

  bool available() const { return pid_ > 0; }
  std::uint16_t port() const { return port_; }
  std::string ipv4() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string ipv6() const { return "[::1]:" + std::to_string(port_); }

 private:
  bool StartOn(std::uint16_t port);
  void Stop();

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace ps::snmp::testing
