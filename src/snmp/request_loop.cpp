// The request loop: runs GET/GETNEXT and broadcast jobs together on one thread with poll()
// (see request_loop.h).
#include "snmp/request_loop.h"

#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <limits>
#include <vector>

#include "snmp/broadcast_job.h"
#include "snmp/get_job.h"
#include "snmp/range_job.h"

namespace ps::snmp {

namespace detail {

struct LoopState {
  RequestLoop::Options options;
  UsmKeyCache keys;  // declared first: outlives every job
  std::deque<std::unique_ptr<LoopJob>> queued;
  std::vector<std::unique_ptr<LoopJob>> active;
  bool running = false;

  Clock::time_point Now() const { return options.clock ? options.clock() : Clock::now(); }

  bool Idle() const { return queued.empty() && active.empty(); }

  bool CanStartQueued() const { return !queued.empty() && active.size() < options.maxInFlight; }

  void StartQueued() {
    while (CanStartQueued()) {
      auto job = std::move(queued.front());
      queued.pop_front();
      job->Start(Now());
      active.push_back(std::move(job));
    }
  }

  bool AnyFinished() const {
    return std::any_of(active.begin(), active.end(),
                       [](const std::unique_ptr<LoopJob>& job) { return job->Finished(); });
  }

  // Takes the finished jobs out first, then completes them in order, so that a completion
  // may submit new work while the active list is not being walked.
  void CompleteFinished() {
    std::vector<std::unique_ptr<LoopJob>> finished;
    for (auto& job : active) {
      if (job->Finished()) finished.push_back(std::move(job));
    }
    std::erase(active, nullptr);
    for (auto& job : finished) job->Complete();
  }

  // Starts and completes until neither changes anything: afterwards every job that may run
  // is active and none of them has finished.
  void Settle() {
    for (;;) {
      StartQueued();
      if (!AnyFinished()) return;
      CompleteFinished();
    }
  }

  Clock::time_point Wakeup(Clock::time_point now) const {
    auto wakeup = Clock::time_point::max();
    for (const auto& job : active) wakeup = std::min(wakeup, job->NextWakeup(now));
    return wakeup;
  }

  std::vector<pollfd> Sockets(std::vector<LoopJob*>* owners) const {
    std::vector<pollfd> descriptors;
    for (const auto& job : active) {
      if (const int descriptor = job->Descriptor(); descriptor >= 0) {
        descriptors.push_back(pollfd{descriptor, POLLIN, 0});
        if (owners != nullptr) owners->push_back(job.get());
      }
    }
    return descriptors;
  }

  // Waits for a socket or the earliest timer, but not past `deadline`, then hands what is
  // readable and what is due to its job.
  void WaitAndDispatch(Clock::time_point deadline) {
    auto now = Now();
    std::vector<LoopJob*> owners;
    std::vector<pollfd> descriptors = Sockets(&owners);
    const auto wakeup = std::min(Wakeup(now), deadline);
    int timeoutMs = 0;
    if (wakeup > now) {
      // Rounded up, so the loop does not wake a moment early and spin.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeup - now);
      timeoutMs = static_cast<int>(std::min<std::int64_t>(wait.count(), 60'000));
    }
    const int ready = poll(descriptors.data(), descriptors.size(), timeoutMs);
    now = Now();
    if (ready > 0) {
      for (std::size_t i = 0; i < descriptors.size(); ++i) {
        if ((descriptors[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
          owners[i]->OnReadable(now);
        }
      }
    }
    for (auto& job : active) {
      if (!job->Finished() && now >= job->NextWakeup(now)) job->OnTimer(now);
    }
  }
};

}  // namespace detail

RequestLoop::RequestLoop() : RequestLoop(Options{}) {}

namespace {

// Every request in flight holds a socket: stay well inside the process's descriptor limit, so
// that a large batch waits for sockets instead of failing to open them.
std::size_t DescriptorBound() {
  constexpr std::size_t kKeptFree = 128;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::size_t>::max();
  }
  const auto soft = static_cast<std::size_t>(limit.rlim_cur);
  return soft > 2 * kKeptFree ? soft - kKeptFree : std::max<std::size_t>(soft / 2, 1);
}

}  // namespace

RequestLoop::RequestLoop(Options options) : state_(std::make_unique<detail::LoopState>()) {
  state_->options = options;
  state_->options.maxInFlight = std::clamp<std::size_t>(options.maxInFlight, 1, DescriptorBound());
}

RequestLoop::~RequestLoop() = default;

void RequestLoop::Submit(Request request, Completion completion) {
  state_->queued.push_back(
      std::make_unique<detail::GetJob>(std::move(request), std::move(completion), &state_->keys));
}

void RequestLoop::SubmitBroadcast(BroadcastRequest request, BroadcastCompletion completion,
                                  ResponderCallback onResponder) {
  state_->queued.push_back(std::make_unique<detail::BroadcastJob>(
      std::move(request), std::move(completion), std::move(onResponder)));
}

void RequestLoop::SubmitRange(RangeRequest request, BroadcastCompletion completion,
                              ResponderCallback onResponder) {
  state_->queued.push_back(std::make_unique<detail::RangeJob>(
      std::move(request), std::move(completion), std::move(onResponder)));
}

void RequestLoop::Run() {
  detail::LoopState& state = *state_;
  if (state.running) return;
  state.running = true;
  struct ResetRunning {
    bool& running;
    ~ResetRunning() { running = false; }
  } reset{state.running};

  while (!state.Idle()) {
    state.StartQueued();
    state.CompleteFinished();
    if (state.active.empty()) continue;
    state.WaitAndDispatch(detail::Clock::time_point::max());
    state.CompleteFinished();
  }
}

void RequestLoop::Step(Clock::time_point deadline) {
  detail::LoopState& state = *state_;
  if (state.running) return;
  state.running = true;
  struct ResetRunning {
    bool& running;
    ~ResetRunning() { running = false; }
  } reset{state.running};

  state.Settle();
  if (state.active.empty()) return;
  state.WaitAndDispatch(deadline);
  state.CompleteFinished();
  state.Settle();
}

std::vector<pollfd> RequestLoop::Sockets() const { return state_->Sockets(nullptr); }

std::optional<RequestLoop::Clock::time_point> RequestLoop::NextWakeup() const {
  const detail::LoopState& state = *state_;
  if (state.Idle()) return std::nullopt;
  const auto now = state.Now();
  // Work waiting to be started, or finished and not yet completed, wants a step at once.
  if (state.CanStartQueued() || state.AnyFinished()) return now;
  return state.Wakeup(now);
}

RequestLoop::Clock::time_point RequestLoop::Now() const { return state_->Now(); }

std::size_t RequestLoop::Outstanding() const {
  return state_->queued.size() + state_->active.size();
}

Response RunRequest(Request request) {
  Response response;
  RequestLoop loop;
  loop.Submit(std::move(request), [&response](const Response& result) { response = result; });
  loop.Run();
  return response;
}

BroadcastResult RunBroadcast(BroadcastRequest request) {
  BroadcastResult result;
  RequestLoop loop;
  loop.SubmitBroadcast(std::move(request),
                       [&result](const BroadcastResult& found) { result = found; });
  loop.Run();
  return result;
}

}  // namespace ps::snmp
