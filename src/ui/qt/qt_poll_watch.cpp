// The Qt drive of a poll source: notifiers and a single-shot timer, re-armed after each step.
#include "ui/qt/qt_poll_watch.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <set>

namespace ps::ui::qt {
namespace {

// QTimer takes an int of milliseconds; a wake-up further off is re-read when the timer fires.
constexpr std::int64_t kLongestWaitMs = INT_MAX / 2;

int MillisecondsUntil(PollSource::Clock::time_point wakeup, PollSource::Clock::time_point now) {
  if (wakeup <= now) return 0;
  // Rounded up: a timer that fires a moment early would only find nothing due and re-arm.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeup - now).count();
  return static_cast<int>(std::min<std::int64_t>(wait, kLongestWaitMs));
}

}  // namespace

PollWatch::PollWatch(Dialog& dialog, PollSource& source)
    : dialog_(dialog), source_(source), timer_(new QTimer()) {
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, [this] { Fire(); });
}

PollWatch::~PollWatch() {
  Stop();
  for (auto& [fd, notifier] : notifiers_) Discard(notifier);
  Discard(timer_);
}

void PollWatch::Discard(QObject* object) {
  QObject::disconnect(object, nullptr, nullptr, nullptr);
  object->deleteLater();
}

void PollWatch::Pause() {
  timer_->stop();
  for (auto& [fd, notifier] : notifiers_) notifier->setEnabled(false);
}

void PollWatch::Stop() {
  stopped_ = true;
  Pause();
}

void PollWatch::Rearm() {
  if (stopped_ || stepping_) return;
  const std::vector<int> wanted = source_.Descriptors();
  const std::set<int> keep(wanted.begin(), wanted.end());
  for (auto it = notifiers_.begin(); it != notifiers_.end();) {
    if (keep.count(it->first) == 0) {
      it->second->setEnabled(false);
      Discard(it->second);
      it = notifiers_.erase(it);
    } else {
      ++it;
    }
  }
  for (int fd : keep) {
    if (fd < 0) continue;
    QSocketNotifier*& notifier = notifiers_[fd];
    if (!notifier) {
      notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
      QObject::connect(notifier, &QSocketNotifier::activated, [this] { Fire(); });
    }
    notifier->setEnabled(true);
  }
  if (const std::optional<PollSource::Clock::time_point> wakeup = source_.NextWakeup()) {
    timer_->start(MillisecondsUntil(*wakeup, source_.Now()));
  } else {
    timer_->stop();
  }
}

void PollWatch::Fire() {
  if (stopped_ || stepping_) return;
  // The host may drop this watch during the step; it lives until the step has returned.
  const std::shared_ptr<PollWatch> keep = shared_from_this();
  Pause();
  stepping_ = true;
  source_.Step();
  stepping_ = false;
  Rearm();
}

}  // namespace ps::ui::qt
