// The table of registered sub-commands.
#include "command_registry.h"

namespace ps::cli {

std::vector<CommandAdder>& RegisteredCommands() {
  static std::vector<CommandAdder> commands;
  return commands;
}

CommandRegistration::CommandRegistration(CommandAdder adder) {
  RegisteredCommands().push_back(std::move(adder));
}

}  // namespace ps::cli
