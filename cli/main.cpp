// The printscout command-line tool: one sub-command per file, each registering itself
// (command_registry.h). Errors are one line on stderr and a non-zero exit status.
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
    app.require_subcommand(1);
    for (auto& add : ps::cli::RegisteredCommands()) add(app);
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
      return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
      return app.exit(e);
    } catch (const CLI::ParseError& e) {
      std::cerr << "printscout: " << e.what() << "\n";
      return e.get_exit_code() == 0 ? 2 : e.get_exit_code();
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
