// OutputDebugStringA: one line on stderr when $PRINTSCOUT_DEBUG is set.
#include "platform/debug_log.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace ps::platform {

void OutputDebugStringA(const char* lpOutputString) {
  const char* enabled = std::getenv("PRINTSCOUT_DEBUG");
  if (lpOutputString == nullptr || enabled == nullptr || *enabled == '\0') return;
  // One message, one line: line breaks inside become spaces, one at the end is dropped.
  std::string line(lpOutputString);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  line += '\n';
  // One write, so that lines of several processes on one stderr do not interleave.
  ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

}  // namespace ps::platform
