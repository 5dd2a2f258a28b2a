// The progress line of a command that searches: one line on standard output, rewritten in
// place, erased before the result is printed. Only on a terminal: when the output goes to a
// file or a pipe nothing of it is written.
#pragma once

#include <chrono>
#include <string>

namespace ps::cli {

class ProgressLine {
 public:
  explicit ProgressLine(bool enabled) : enabled_(enabled) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows the text: at most ten times a second, but always when `milestone` is set (a pass
  // began or ended).
  void Show(const std::string& text, bool milestone);
  void Clear();

 private:
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace ps::cli
