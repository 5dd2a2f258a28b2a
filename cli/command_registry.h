// Sub-commands of the printscout tool register themselves here: each command file defines
// one static CommandRegistration, so adding a command touches no other file.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <vector>

namespace ps::cli {

// Adds a sub-command (with its options and callback) to the tool's application object.
using CommandAdder = std::function<void(CLI::App& app)>;

struct CommandRegistration {
  explicit CommandRegistration(CommandAdder adder);
};

// The adders in registration order. Used by main only.
std::vector<CommandAdder>& RegisteredCommands();

// Thrown from a command's callback to end the tool with this exit status (after the command
// printed its own one-line error on stderr). Never crosses the library's C boundary.
struct ExitStatus {
  int code;
};

}  // namespace ps::cli
