// PollWatch: how QtHost drives one poll source of a dialog (a request loop running a search)
// from Qt's event loop: a QSocketNotifier of type Read per descriptor and one single-shot
// timer for the source's next wake-up. Either calls the source's Step(); after every step
// the watch reads the descriptors and the wake-up anew, dropping notifiers of descriptors
// that went, adding new ones and re-arming the timer. While the step runs, the notifiers and
// the timer are off, so that a modal loop opened inside the step (a message box) does not
// spin on a socket the step has not read yet.
#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>

#include "ui/poll_source.h"

namespace ps::ui {
class Dialog;
}

namespace ps::ui::qt {

class PollWatch final : public std::enable_shared_from_this<PollWatch> {
 public:
  PollWatch(Dialog& dialog, PollSource& source);
  ~PollWatch();
  PollWatch(const PollWatch&) = delete;
  PollWatch& operator=(const PollWatch&) = delete;

  Dialog& dialog() const { return dialog_; }
  PollSource& source() const { return source_; }

  // Follows the source's descriptors and wake-up as they are now. Inside a step it waits for
  // the step's end, which does it anyway.
  void Rearm();
  // No step from now on; the watch is about to go (possibly from inside its own step).
  void Stop();

 private:
  void Fire();
  void Pause();
  // Qt objects of the watch go with deleteLater: one of them may be the sender whose signal
  // is running.
  static void Discard(QObject* object);

  Dialog& dialog_;
  PollSource& source_;
  std::map<int, QSocketNotifier*> notifiers_;
  QTimer* timer_;
  bool stepping_ = false;
  bool stopped_ = false;
};

}  // namespace ps::ui::qt
