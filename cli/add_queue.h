// `printscout add-queue`: a CUPS queue for a printer, the one at an address or the one last
// picked in the discovery dialog. The dialog command calls it too (dialog --add-queue).
#pragma once

#include <string>

namespace ps::cli {

struct AddQueueArguments {
  std::string name;     // the queue's name; empty: from the printer's name
  std::string server;   // the CUPS server (host, host:port or socket path); empty: libcups's
  std::string address;  // empty: the printer last picked in the discovery dialog
};

// Makes the queue and says so on standard output; on failure one line on standard error and
// ExitStatus 1 (2 for an unusable argument).
void RunAddQueue(const AddQueueArguments& args);

}  // namespace ps::cli
