// The printscout command-line tool: one sub-command per file, each registering itself
// (command_registry.h). Errors are one line on stderr and a non-zero exit status; every usage
// error (CLI11's parse errors among them) exits with status 2.
#include <cstdio>
#include <exception>
#include <iostream>

#include "command_registry.h"

#ifndef PRINTSCOUT_VERSION
#define PRINTSCOUT_VERSION "0.0.0"
#endif

// Every error ends as a message and a status: an exception that no command catches (a
// file system or JSON error, memory running out) is reported, never left to std::terminate.
int main(int argc, char** argv) {
  try {
    CLI::App app{"printscout: finds printers of the family on the local network with SNMP",
                 "printscout"};
    app.set_version_flag("--version", std::string("printscout ") + PRINTSCOUT_VERSION);
    // At most one command; none is checked after parsing, so that an unknown word is named as
    // such instead of "a subcommand is required".
    app.require_subcommand(0, 1);
    for (auto& add : ps::cli::RegisteredCommands()) add(app);
    // Every command's --help ends with the exit statuses, after the command's own footer.
    const std::string footer =
        "Exit status:\n"
        "  0  success\n"
        "  1  the command failed (snmp-settings, dialog: the dialog was cancelled)\n"
        "  2  usage error: an unknown command or option, a missing, empty or bad value, with\n"
        "     the message on standard error; also snmp-settings and dialog without a\n"
        "     display, and dialog when its dialog cannot open (caller code, another open)";
    app.footer(footer);
    for (CLI::App* command : app.get_subcommands({})) {
      std::string own = command->get_footer();
      if (!own.empty()) own += "\n\n";
      command->footer(own += footer);
    }
    try {
      app.parse(argc, argv);
      if (app.get_subcommands().empty()) {
        std::cerr << "printscout: a command is required (see printscout --help)\n";
        return ps::cli::kUsageErrorStatus;
      }
    } catch (const CLI::CallForHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
      return app.exit(e);
    } catch (const CLI::ParseError& e) {
      // CLI11 gives each kind of parse error a code of its own (104 for a bad number, ...):
      // for the caller they are all the same usage error.
      std::cerr << "printscout: " << e.what() << "\n";
      return ps::cli::kUsageErrorStatus;
    } catch (const ps::cli::ExitStatus& status) {
      return status.code;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "printscout: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "printscout: unexpected error\n";
  }
  return 1;
}
