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

// The exit status of every usage error: an unknown command or option, a missing, empty or
// malformed value.
inline constexpr int kUsageErrorStatus = 2;

// For options that take a number: CLI11 would read an empty text as 0, which is a usage
// error here.
inline const CLI::Validator kNotEmpty(
    [](std::string& text) { return text.empty() ? std::string("an empty value") : std::string(); },
    "", "NOT_EMPTY");

}  // namespace ps::cli
