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
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command_registry.h"
#include "outside/cipher_library.h"
#include "outside/prn_snmp.h"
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

// A password from the environment, else a line of standard input (not echoed on a terminal).
std::string Password(const char* variable, const char* prompt) {
  if (const char* value = std::getenv(variable); value != nullptr) return value;
  const bool terminal = isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (terminal) {
    std::cerr << prompt << ": " << std::flush;
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << "\n";
  }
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
  if (priv != 1 && auth == 1) Fail("--priv needs --auth");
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

void RunGet(const GetArguments& args) {
  const bool credentials = !args.idFile.empty() || !args.user.empty();
  const int version = args.version.value_or(credentials ? 3 : 1);
  if (version == 3 && !credentials) Fail("--snmp 3 needs --id-file or --user", 2);
  if (version == 1 && credentials) Fail("--id-file and --user are for --snmp 3", 2);
  if (!snmp::PeerAddress::Parse(args.address)) Fail("not an address: " + args.address, 2);

  CPrnSnmp snmp;
  snmp.SetSnmpVersion(version);
  snmp.SetIPOrIPXAddress(args.address.c_str());
  snmp.SetTimeOut(args.timeoutSeconds);
  if (version == 3 && !args.idFile.empty()) PopulateFromIdFile(args, snmp);
  if (version == 3 && !args.user.empty()) PopulateFromOptions(args, snmp);

  snmp::RequestLoop loop;
  std::vector<std::optional<std::string>> values(args.oids.size());
  for (std::size_t i = 0; i < args.oids.size(); ++i) {
    snmp.FormPduWithOid(args.oids[i].c_str());
    auto request = snmp.PrepareRequest();
    if (!request) Fail("cannot read " + args.oids[i] + " (bad OID or SNMPv3 settings)", 2);
    if (version == 1) request->target.community = args.community;
    loop.Submit(std::move(*request), [&values, i](const snmp::Response& response) {
      if (const std::string* text = response.ValueText()) values[i] = *text;
    });
  }
  loop.Run();

  bool allAnswered = true;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i]) {
      std::cout << EscapeForTerminal(*values[i]) << "\n";
    } else {
      allAnswered = false;
      std::cout.flush();
      std::cerr << "printscout: no answer from " << args.address << " for " << args.oids[i] << "\n";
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
