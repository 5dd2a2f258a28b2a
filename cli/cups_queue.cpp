// The CUPS queue (see cups_queue.h). Every IPP request goes through cupsDoRequest; a connection
// to the server is made once per request kind, with a timeout, so a dead server is an error
// within seconds, never a hang.
#include "cups_queue.h"

#include <cups/cups.h>

#include <memory>

#include "device_line.h"

namespace ps::cli {
namespace {

// Turns a printer into a queue on a CUPS server. The caller first picks a name, then probes the
// printer for IPP Everywhere, and hands the resulting URI, or nothing, to the step that adds the
// queue; that value alone decides between an IPP Everywhere and a raw queue. Adding uses a single
// server connection for two requests, a lookup of the name and then the change itself. CUPS keeps
// the last status and error text as state of its own, so both are read right after the request
// they belong to.
constexpr std::size_t kMaxQueueNameBytes = 127;
constexpr int kConnectTimeoutMs = 5000;
constexpr int kIppProbeTimeoutMs = 2000;
constexpr int kIppPort = 631;

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// Bytes from 0x7F up are refused too, so every byte of a UTF-8 character outside ASCII counts as
// forbidden.
bool IsForbiddenInName(unsigned char c) {
  return c <= ' ' || c >= 0x7F || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' ||
         c == '#' || c == '@';
}

Http ConnectToServer() {
  return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           kConnectTimeoutMs, nullptr));
}

// The host is a fixed "localhost" because the URI only names the queue; the open connection
// decides which server is asked. The name is percent-encoded, so "a%b" becomes /printers/a%25b.
std::string PrinterUri(const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", name.c_str());
  return uri;
}

// The host part of a URI for the address: IPv6 in brackets, its zone as "%25".
std::string UriHost(const std::string& address) {
  const std::string uri = ps::cups::SocketUri(address, 1);
  const std::string prefix = "socket://";
  return uri.substr(prefix.size(), uri.size() - prefix.size() - 2);
}

bool IsServerUnreachable(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

// The default detail is evaluated at each call, so call this before another CUPS request replaces
// the last error.
QueueResult Failure(QueueOutcome outcome, std::string detail = cupsLastErrorString()) {
  QueueResult result;
  result.outcome = outcome;
  result.detail = std::move(detail);
  return result;
}

// Whether a queue or class of that name exists; nullopt with `failure` set when the server
// cannot tell.
std::optional<bool> QueueExists(http_t* http, const std::string& name, QueueResult& failure) {
  // cupsDoRequest frees the request, which is why it stays a raw pointer; an Ipp owner here would
  // free it twice.
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterUri(name).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  const Ipp response(cupsDoRequest(http, request, "/"));
  const ipp_status_t status = cupsLastError();
  // A missing queue is an ordinary answer here, so it is sorted out before the remaining error
  // statuses become a failure.
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return false;
  if (response && status <= IPP_STATUS_OK_CONFLICTING) return true;
  failure = Failure(IsServerUnreachable(status) ? QueueOutcome::kNoServer : QueueOutcome::kFailed);
  return std::nullopt;
}

}  // namespace

bool IsValidQueueName(std::string_view name) {
  if (name.empty() || name.size() > kMaxQueueNameBytes) return false;
  for (const char c : name) {
    if (IsForbiddenInName(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A run of forbidden bytes becomes one underscore, and none is kept at either end: " HP / 4 "
// gives "HP_4". The result is empty when no byte is usable, so the caller needs a fallback name.
std::string QueueNameFrom(std::string_view printerName) {
  std::string name;
  for (const char c : printerName) {
    if (!IsForbiddenInName(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // Only single-byte characters are left by now, so the cut cannot split one.
  if (name.size() > kMaxQueueNameBytes) name.resize(kMaxQueueNameBytes);
  return name;
}

std::optional<std::string> IppEverywhereUri(const std::string& address) {
  const Http http(httpConnect2(address.c_str(), kIppPort, nullptr, AF_UNSPEC,
                               HTTP_ENCRYPTION_IF_REQUESTED, 1, kIppProbeTimeoutMs, nullptr));
  if (!http) return std::nullopt;
  // The timeout given to the connect call covers connecting only; this one, in seconds (2.0),
  // bounds the wait for the answer.
  httpSetTimeout(http.get(), kIppProbeTimeoutMs / 1000.0, nullptr, nullptr);
  const std::string uri = "ipp://" + UriHost(address) + ":631/ipp/print";
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "document-format-supported");
  const Ipp response(cupsDoRequest(http.get(), request, "/ipp/print"));
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
    return std::nullopt;
  }
  ipp_attribute_t* formats =
      ippFindAttribute(response.get(), "document-format-supported", IPP_TAG_MIMETYPE);
  // Answering IPP is not enough: without PWG raster, a format IPP Everywhere relies on, the
  // printer gets no URI and the queue becomes raw.
  if (formats == nullptr || ippContainsString(formats, "image/pwg-raster") == 0) {
    return std::nullopt;
  }
  return uri;
}

QueueResult AddQueue(const QueueRequest& queue, const std::optional<std::string>& everywhereUri) {
  const Http http = ConnectToServer();
  if (!http) return Failure(QueueOutcome::kNoServer, "cannot connect");
  QueueResult failure;
  const std::optional<bool> exists = QueueExists(http.get(), queue.name, failure);
  if (!exists) return failure;
  // The add request below would modify a queue that already exists, so a taken name has to end
  // here.
  if (*exists) return Failure(QueueOutcome::kNameTaken, "");

  QueueResult result;
  result.everywhere = everywhereUri.has_value();
  result.deviceUri =
      everywhereUri ? *everywhereUri : ps::cups::SocketUri(queue.address, queue.port);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterUri(queue.name).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
               result.deviceUri.c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "ppd-name", nullptr,
               result.everywhere ? "everywhere" : "raw");
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr,
               ps::cups::CleanText(queue.location, ps::cups::kFieldBytes).c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr,
               ps::cups::CleanText(queue.info, ps::cups::kFieldBytes).c_str());
  // CUPS creates a queue stopped and rejecting jobs unless told otherwise; these two attributes
  // make it usable at once.
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  const Ipp response(cupsDoRequest(http.get(), request, "/admin/"));
  const ipp_status_t status = cupsLastError();
  if (status <= IPP_STATUS_OK_CONFLICTING) {
    result.outcome = QueueOutcome::kAdded;
    return result;
  }
  // Refused rights and a cancelled password prompt are reported alike, apart from other failures,
  // since the remedy lies with the user's permissions.
  if (status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
      status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED) {
    return Failure(QueueOutcome::kNotAllowed);
  }
  return Failure(IsServerUnreachable(status) ? QueueOutcome::kNoServer : QueueOutcome::kFailed);
}

}  // namespace ps::cli
