// `printscout get ADDRESS OID... [--snmp 1|3] [--community C] [--timeout S]
//                [--id-file F | --user U [--auth MD5|SHA] [--priv none|DES|AES] [--context N]]`:
// reads each OID from the device with a GET, all at once, and prints each value's text, one a
// line, in the order of the OIDs, in their display form (terminal_text.h: a control
// character or a newline in a value is shown escaped). An OID without an answer gets a
// "no answer" line on stderr and the exit status is 1.
//
// ADDRESS is an address text as discovery prints it (IPv4, IPv6 with "%interface" when
// link-local, in brackets or not, with or without port). SNMPv3 credentials come from an ID
// file (decrypted by the ID-file cipher library) or from --user with --auth/--priv; the
// passwords are taken from $PRINTSCOUT_AUTH_PASSWORD and $PRINTSCOUT_PRIV_PASSWORD or, when
// those are not set, read from standard input (authentication first, one a line), never from
// the command line, and are never printed.
#include <arpa/inet.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command_registry.h"
#include "modules/cipher_library.h"
#include "snmp/prn_snmp.h"
#include "platform/network_info.h"
#include "snmp/request_loop.h"
#include "terminal_text.h"

namespace ps::cli {
namespace {

struct GetArguments {
  std::string address;
  std::vector<std::string> oids;
  std::optional<int> version;
  std::string community = "public";
  int timeoutSeconds = 3;
  std::string idFile;
  std::string user;
  std::string auth;
  std::string priv = "none";
  std::string context;
};

[[noreturn]] void Fail(const std::string& message, int status = 1) {
  std::cerr << "printscout: " << message << "\n";
  throw ExitStatus{status};
}

// Echo off on the terminal while a password is typed, and back on along every way out: the
// end of the line, an error, and the signals that end the program there (Ctrl-C, Ctrl-\,
// hang-up, termination), whose handlers put the saved settings back and then let the signal
// end the program as it would have.
class QuietTerminal {
 public:
  QuietTerminal() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    struct sigaction restore {};
    restore.sa_handler = &QuietTerminal::OnSignal;
    restore.sa_flags = SA_RESETHAND;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &restore, &old_[i]);
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    active_ = true;
  }
  ~QuietTerminal() {
    if (!active_) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &old_[i], nullptr);
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

 private:
  static constexpr std::array<int, 4> kSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};
  // Async-signal-safe only: tcsetattr and raise (SA_RESETHAND made the action the default).
  static void OnSignal(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    raise(signal);
  }
  static inline termios saved_{};
  std::array<struct sigaction, kSignals.size()> old_{};
  bool active_ = false;
};

// A password from the environment, else a line of standard input (not echoed on a terminal).
std::string Password(const char* variable, const char* prompt) {
  if (const char* value = std::getenv(variable); value != nullptr) return value;
  std::string line;
  bool read = false;
  if (isatty(STDIN_FILENO) != 0) {
    // Echo goes off before the prompt shows, so that nothing typed at the prompt is echoed.
    QuietTerminal quiet;
    std::cerr << prompt << ": " << std::flush;
    read = static_cast<bool>(std::getline(std::cin, line));
  } else {
    read = static_cast<bool>(std::getline(std::cin, line));
  }
  if (isatty(STDIN_FILENO) != 0) std::cerr << "\n";
  if (!read) Fail(std::string("no ") + prompt + " (set " + variable + " or give it on input)");
  return line;
}

// The SNMPv3 settings from the command line, as the callers of the query component pass
// them: auth code 2 MD5, 3 SHA; privacy 1 none, 2 DES, 19 AES.
void PopulateFromOptions(const GetArguments& args, CPrnSnmp& snmp) {
  long auth = 1;
  if (args.auth == "MD5") auth = 2;
  if (args.auth == "SHA") auth = 3;
  long priv = 1;
  if (args.priv == "DES") priv = 2;
  if (args.priv == "AES") priv = 19;
  if (priv != 1 && auth == 1) Fail("--priv needs --auth", kUsageErrorStatus);
  const std::string authPassword =
      auth != 1 ? Password("PRINTSCOUT_AUTH_PASSWORD", "authentication password") : "";
  const std::string privPassword =
      priv != 1 ? Password("PRINTSCOUT_PRIV_PASSWORD", "privacy password") : "";
  const int level = auth == 1 ? 1 : (priv == 1 ? 2 : 3);
  snmp.PopulateV3Parameters(args.context.c_str(), privPassword.c_str(), args.user.c_str(),
                            authPassword.c_str(), "", "", 3, level, 1, auth, priv);
}

// The SNMPv3 settings from an ID file, mapped as the discovery maps them.
void PopulateFromIdFile(const GetArguments& args, CPrnSnmp& snmp) {
  CipherLibrary cipher;
  if (cipher.DecryptFunction() == nullptr) {
    Fail("the ID-file cipher library cannot be loaded (" +
         (cipher.FileName().empty() ? std::string("no language library") : cipher.FileName()) +
         ")");
  }
  std::array<std::array<char, kIdFileTextBufferSize>, 4> texts{};
  int authCode = 0;
  int privCode = 0;
  if (cipher.DecryptIDFile(args.idFile.c_str(), texts[0].data(), texts[1].data(), texts[2].data(),
                           texts[3].data(), &authCode, &privCode) == 0) {
    Fail("cannot read the ID file " + args.idFile);
  }
  const long auth = authCode == 2 ? 3 : (authCode == 1 ? 2 : authCode);
  snmp.PopulateV3Parameters(args.context.c_str(), texts[3].data(), texts[1].data(), texts[2].data(),
                            texts[0].data(), "", 3, privCode == 2 ? 3 : 2, 1, auth, privCode);
}

// Whether the address reaches more than one device: the IPv4 limited broadcast, the
// broadcast address of a network of this computer, or an IPv4 or IPv6 multicast group.
// `get` reads one device; the broadcast command is for the others.
bool IsBroadcastOrMulticast(const snmp::PeerAddress& peer) {
  if (peer.family() == snmp::AddressFamily::kIPv6) {
    const auto* address = reinterpret_cast<const sockaddr_in6*>(peer.SocketAddress());
    return IN6_IS_ADDR_MULTICAST(&address->sin6_addr);
  }
  if (peer.family() != snmp::AddressFamily::kIPv4) return false;
  const auto* address = reinterpret_cast<const sockaddr_in*>(peer.SocketAddress());
  const std::uint32_t host = ntohl(address->sin_addr.s_addr);
  if (host == INADDR_BROADCAST || IN_MULTICAST(host)) return true;
  platform::IPv4Bytes bytes;
  std::memcpy(bytes.data(), &address->sin_addr.s_addr, bytes.size());
  const auto interfaces = platform::SystemNetworkInfo().InterfaceList(1024);
  if (!interfaces) return false;
  return std::any_of(interfaces->begin(), interfaces->end(), [&bytes](const auto& record) {
    return (record.flags & platform::IFF_BROADCAST) != 0 && record.broadcast == bytes;
  });
}

// The stderr line for an OID without a value: what the agent said, when it said something.
std::string NoValueMessage(const GetArguments& args, const std::string& oid,
                           const snmp::Response& response) {
  const std::string refused = args.address + " refused the request for " + oid + ": ";
  if (response.status == snmp::Status::kReport) {
    switch (response.report) {
      case snmp::ReportKind::kUnknownUserName:
        return refused + "it does not know the SNMPv3 user";
      case snmp::ReportKind::kWrongDigest:
        return refused + "wrong authentication password (or protocol) for the SNMPv3 user";
      case snmp::ReportKind::kDecryptionError:
        return refused + "wrong privacy password (or protocol) for the SNMPv3 user";
      case snmp::ReportKind::kUnsupportedSecurityLevel:
        return refused + "the SNMPv3 user has no such security level (check --auth and --priv)";
      default:
        return refused + "SNMPv3 report (" + std::to_string(response.errorStatus) + ")";
    }
  }
  std::string silence = "no answer from " + args.address + " for " + oid;
  // Some agents drop a request they cannot decrypt without a Report.
  if (!args.user.empty() || !args.idFile.empty()) {
    silence += " (with SNMPv3 a wrong privacy password can go unanswered too)";
  }
  return silence;
}

void RunGet(const GetArguments& args) {
  const bool credentials = !args.idFile.empty() || !args.user.empty();
  const int version = args.version.value_or(credentials ? 3 : 1);
  if (version == 3 && !credentials) Fail("--snmp 3 needs --id-file or --user", 2);
  if (version == 1 && credentials) Fail("--id-file and --user are for --snmp 3", 2);
  const auto peer = snmp::PeerAddress::Parse(args.address);
  if (!peer) Fail("not an address: " + args.address, 2);
  if (IsBroadcastOrMulticast(*peer)) {
    Fail(args.address +
             " is a broadcast or multicast address: get reads one device (use "
             "printscout broadcast to find them)",
         2);
  }

  CPrnSnmp snmp;
  snmp.SetSnmpVersion(version);
  snmp.SetIPOrIPXAddress(args.address.c_str());
  snmp.SetTimeOut(args.timeoutSeconds);
  if (version == 3 && !args.idFile.empty()) PopulateFromIdFile(args, snmp);
  if (version == 3 && !args.user.empty()) PopulateFromOptions(args, snmp);

  snmp::RequestLoop loop;
  std::vector<snmp::Response> responses(args.oids.size());
  for (std::size_t i = 0; i < args.oids.size(); ++i) {
    snmp.FormPduWithOid(args.oids[i].c_str());
    auto request = snmp.PrepareRequest();
    if (!request) Fail("cannot read " + args.oids[i] + " (bad OID or SNMPv3 settings)", 2);
    if (version == 1) request->target.community = args.community;
    loop.Submit(std::move(*request),
                [&responses, i](const snmp::Response& response) { responses[i] = response; });
  }
  loop.Run();

  bool allAnswered = true;
  for (std::size_t i = 0; i < responses.size(); ++i) {
    if (const std::string* text = responses[i].ValueText()) {
      std::cout << EscapeForTerminal(*text) << "\n";
    } else {
      allAnswered = false;
      std::cout.flush();
      std::cerr << "printscout: "
                << EscapeForTerminal(NoValueMessage(args, args.oids[i], responses[i])) << "\n";
    }
  }
  std::cout.flush();
  if (!allAnswered) throw ExitStatus{1};
}

void AddGetCommand(CLI::App& app) {
  auto args = std::make_shared<GetArguments>();
  CLI::App* command =
      app.add_subcommand("get", "Read objects from one device with SNMP GET and print them");
  command->add_option("ADDRESS", args->address, "Device address as discovery prints it")
      ->required();
  command->add_option("OID", args->oids, "Object identifiers, dotted")->required();
  command->add_option("--snmp", args->version, "1: SNMP version 1/2c, 3: SNMPv3")
      ->check(CLI::IsMember({1, 3}));
  command->add_option("--community", args->community, "Version 1 community")->default_val("public");
  command->add_option("--timeout", args->timeoutSeconds, "Seconds to wait for each answer")
      ->check(CLI::Range(1, 600))
      ->default_val(3);
  auto* idFile = command->add_option("--id-file", args->idFile, "SNMPv3 ID file");
  auto* user = command->add_option("--user", args->user, "SNMPv3 user name");
  idFile->excludes(user);
  command->add_option("--auth", args->auth, "Authentication protocol")
      ->check(CLI::IsMember({"MD5", "SHA"}))
      ->needs(user);
  command->add_option("--priv", args->priv, "Privacy protocol")
      ->check(CLI::IsMember({"none", "DES", "AES"}))
      ->needs(user);
  command->add_option("--context", args->context, "SNMPv3 context name (default: none)");
  command->callback([args] { RunGet(*args); });
}

const CommandRegistration kGetCommand(AddGetCommand);

}  // namespace
}  // namespace ps::cli
