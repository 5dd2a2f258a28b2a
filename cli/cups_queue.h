// A CUPS print queue for a printer printscout found, made through libcups: the queue-name
// rules, the IPP Everywhere check, and the CUPS-Add-Modify-Printer request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ps::cli {

// What the queue is made of.
struct QueueRequest {
  std::string name;      // a valid queue name (IsValidQueueName)
  std::string address;   // IPv4 dotted or IPv6 (a link-local one with "%interface")
  int port = 9100;       // the printer's raw port
  std::string location;  // printer-location
  std::string info;      // printer-info (the printer's model)
};

// CUPS's rule for queue names: 1 to 127 bytes, none of them a control character, a blank,
// '/', '\\', '?', '\'', '"', '#' or '@'.
bool IsValidQueueName(std::string_view name);
// A valid queue name from a printer's name: each run of characters the rule forbids (and of
// bytes outside ASCII) becomes one '_', leading and trailing '_' go, cut to 127 bytes; "" when
// nothing is left.
std::string QueueNameFrom(std::string_view printerName);

// The printer's IPP Everywhere URI ("ipp://ADDRESS:631/ipp/print") when it answers an IPP
// Get-Printer-Attributes request there within about two seconds and offers PWG raster;
// nullopt otherwise.
std::optional<std::string> IppEverywhereUri(const std::string& address);

enum class QueueOutcome {
  kAdded,
  kNoServer,    // the CUPS server cannot be reached
  kNotAllowed,  // the server refused (forbidden, not authorised)
  kNameTaken,   // a queue or class of that name exists: it is left as it is
  kFailed,      // any other refusal
};

struct QueueResult {
  QueueOutcome outcome = QueueOutcome::kFailed;
  bool everywhere = false;  // the queue uses the IPP Everywhere model (else raw)
  std::string deviceUri;
  std::string detail;  // the server's message for a failure
};

// Makes the queue on the server libcups is pointed at (CUPS_SERVER, cupsSetServer): raw over
// socket://ADDRESS:PORT, or IPP Everywhere over `everywhereUri` when given; enabled and
// accepting jobs. An existing queue of that name is never changed.
QueueResult AddQueue(const QueueRequest& queue, const std::optional<std::string>& everywhereUri);

}  // namespace ps::cli
