// `printscout add-queue [--name NAME] [--server SERVER] [ADDRESS]`: makes a CUPS print queue
// (CUPS-Add-Modify-Printer through libcups) for the printer at ADDRESS, read over SNMP version
// 1 as the CUPS backend reads it, or without ADDRESS for the printer last picked in the
// discovery dialog, from its hand-over values in the store. The queue prints to
// socket://ADDRESS:PORT (the printer's port object, else 9100) as a raw queue, or through IPP
// Everywhere when the printer answers IPP on port 631; its location and info are the printer's
// location and model; its name is NAME or the printer's name made a valid queue name. An
// existing queue is never changed.
#include <arpa/inet.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <cups/cups.h>

#include "add_queue.h"
#include "command_registry.h"
#include "cups_queue.h"
#include "device_line.h"
#include "discovery/device_listing.h"
#include "hand_over_values.h"
#include "identify/installer_requests.h"
#include "modules/language_library.h"
#include "terminal_text.h"

namespace ps::cli {
namespace {

[[noreturn]] void Fail(const std::string& message, int status = 1) {
  std::cerr << "printscout: add-queue: " << message << "\n";
  throw ExitStatus{status};
}

struct PrinterForQueue {
  std::string address;
  int port = 9100;
  std::string name;
  std::string location;
  std::string model;
};

bool IsAddress(const std::string& text) {
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return true;
  const std::string bare = text.substr(0, text.find('%'));
  in6_addr v6{};
  return inet_pton(AF_INET6, bare.c_str(), &v6) == 1;
}

// The printer at the address, as the backend reads it (SNMP version 1, community public).
PrinterForQueue ReadPrinterAt(const std::string& address) {
  const LanguageLibrary language;
  DeviceListingRequest request;
  request.qv7720Names = LoadQV7720ModelNames(language.Handle());
  ListedDevice device;
  device.transport =
      address.find(':') == std::string::npos ? SearchTransport::IPv4 : SearchTransport::IPv6;
  device.address = address;
  std::optional<ListedDevice> listed;
  const std::unique_ptr<InstallerRequests> requests = MakeInstallerRequests();
  StartListedDeviceRead(*requests, device, request, [&listed](std::optional<ListedDevice> result) {
    listed = std::move(result);
  });
  requests->RunUntilIdle();
  if (!listed) Fail("no printer of a known family answers SNMP at " + address);
  PrinterForQueue printer;
  printer.address = address;
  printer.port = ps::cups::PortOfText(listed->port);
  printer.name =
      listed->identity.name.empty() ? listed->identity.systemName : listed->identity.name;
  printer.location = listed->identity.location;
  printer.model = listed->model.empty() ? std::string(FamilyName(listed->family)) : listed->model;
  return printer;
}

// The printer last picked in the discovery dialog.
PrinterForQueue PickedPrinter() {
  std::string failure;
  const HandOverValues values = ReadHandOverValues(failure);
  if (!failure.empty()) Fail("cannot read the printer picked in the discovery dialog: " + failure);
  PrinterForQueue printer;
  printer.address = HandOverText(values, kLastSelectedIp);
  if (printer.address.empty()) {
    Fail(
        "no printer was picked in the discovery dialog; give an ADDRESS, or pick one with "
        "printscout dialog");
  }
  if (!IsAddress(printer.address)) {
    Fail("the printer picked in the discovery dialog has no network address (" +
         EscapeForTerminal(printer.address) + ")");
  }
  printer.port = ps::cups::PortOfText(HandOverText(values, kLastSelectedPort));
  printer.name = HandOverText(values, kLastSelectedName);
  printer.location = HandOverText(values, kLastSelectedLocation);
  printer.model = HandOverText(values, kLastSelectedModel);
  return printer;
}

std::string QueueNameOf(const AddQueueArguments& args, const PrinterForQueue& printer) {
  if (!args.name.empty()) return args.name;
  std::string name = QueueNameFrom(printer.name);
  if (name.empty()) name = QueueNameFrom("printscout-" + printer.address);
  return name;
}

void Report(const QueueRequest& request, const QueueResult& result) {
  const std::string server = EscapeForTerminal(cupsServer());
  switch (result.outcome) {
    case QueueOutcome::kAdded:
      std::cout << "Added queue " << request.name << " for " << result.deviceUri
                << (result.everywhere
                        ? " with IPP Everywhere (the printer answers IPP on port 631)\n"
                        : " as a raw queue (the printer does not answer IPP on port 631)\n");
      return;
    case QueueOutcome::kNoServer:
      Fail("cannot reach the CUPS server " + server + " (" + EscapeForTerminal(result.detail) +
           ")");
    case QueueOutcome::kNotAllowed:
      Fail("the CUPS server " + server + " does not allow this user to add queues (" +
           EscapeForTerminal(result.detail) + ")");
    case QueueOutcome::kNameTaken:
      Fail("a queue named " + request.name + " exists already; choose another name with --name");
    case QueueOutcome::kFailed:
      Fail("the CUPS server " + server + " refused the queue: " + EscapeForTerminal(result.detail));
  }
}

}  // namespace

void RunAddQueue(const AddQueueArguments& args) {
  if (!args.name.empty() && !IsValidQueueName(args.name)) {
    Fail("not a queue name: " + EscapeForTerminal(args.name) +
             " (1 to 127 bytes without blanks, control characters or / \\ ? ' \" # @)",
         kUsageErrorStatus);
  }
  if (!args.address.empty() && !IsAddress(args.address)) {
    Fail("not an IPv4 or IPv6 address: " + EscapeForTerminal(args.address), kUsageErrorStatus);
  }
  if (!args.server.empty()) cupsSetServer(args.server.c_str());
  const PrinterForQueue printer =
      args.address.empty() ? PickedPrinter() : ReadPrinterAt(args.address);
  QueueRequest request;
  request.name = QueueNameOf(args, printer);
  request.address = printer.address;
  request.port = printer.port;
  request.location = printer.location;
  request.info = printer.model;
  Report(request, AddQueue(request, IppEverywhereUri(printer.address)));
}

namespace {

const CommandRegistration kAddQueue([](CLI::App& app) {
  auto args = std::make_shared<AddQueueArguments>();
  CLI::App* command = app.add_subcommand(
      "add-queue",
      "Make a CUPS print queue for the printer at ADDRESS, or for the printer last picked in "
      "the discovery dialog: IPP Everywhere when it answers IPP on port 631, else raw");
  command
      ->add_option("--name", args->name,
                   "the queue's name (default: the printer's name, made a valid queue name)")
      ->check(kNotEmpty);
  command
      ->add_option("--server", args->server,
                   "the CUPS server: host, host:port or socket path (default: $CUPS_SERVER, "
                   "else the local server)")
      ->check(kNotEmpty);
  command->add_option("address", args->address,
                      "the printer's IPv4 or IPv6 address (default: the dialog's pick)");
  command->callback([args] { RunAddQueue(*args); });
});

}  // namespace
}  // namespace ps::cli
