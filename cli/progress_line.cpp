// The searching commands' progress line (see progress_line.h).
#include "progress_line.h"

#include <cstdio>

namespace ps::cli {

void ProgressLine::Show(const std::string& text, bool milestone) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // A text arriving 40 ms after the last one shown is dropped, not queued.
  if (shown_ && !milestone && now - lastShown_ < std::chrono::milliseconds(100)) return;
  lastShown_ = now;
  std::fprintf(stdout, "\r\033[K%s", text.c_str());
  // With no newline in the text, a line-buffered stdout would hold it back.
  std::fflush(stdout);
  shown_ = true;
}

void ProgressLine::Clear() {
  // Makes the destructor's call after an explicit Clear write nothing.
  if (!shown_) return;
  std::fprintf(stdout, "\r\033[K");
  std::fflush(stdout);
  shown_ = false;
}

}  // namespace ps::cli
