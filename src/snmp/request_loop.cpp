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

namespace ps::snmp {

namespace detail {

struct LoopState {
  RequestLoop::Options options;
  UsmKeyCache keys;  // declared first: outlives every job
  std::deque<std::unique_ptr<LoopJob>> queued;
  std::vector<std::unique_ptr<LoopJob>> active;
  bool running = false;

  void StartQueued() {
    while (!queued.empty() && active.size() < options.maxInFlight) {
      auto job = std::move(queued.front());
      queued.pop_front();
      job->Start(Clock::now());
      active.push_back(std::move(job));
    }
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

  void WaitAndDispatch() {
    auto now = Clock::now();
    std::vector<pollfd> descriptors;
    std::vector<LoopJob*> owners;
    auto wakeup = Clock::time_point::max();
    for (auto& job : active) {
      wakeup = std::min(wakeup, job->NextWakeup(now));
      if (const int descriptor = job->Descriptor(); descriptor >= 0) {
        descriptors.push_back(pollfd{descriptor, POLLIN, 0});
        owners.push_back(job.get());
      }
    }
    int timeoutMs = 0;
    if (wakeup > now) {
      // Rounded up, so the loop does not wake a moment early and spin.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeup - now);
      timeoutMs = static_cast<int>(std::min<std::int64_t>(wait.count(), 60'000));
    }
    const int ready = poll(descriptors.data(), descriptors.size(), timeoutMs);
    now = Clock::now();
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

void RequestLoop::Run() {
  detail::LoopState& state = *state_;
  if (state.running) return;
  state.running = true;
  struct ResetRunning {
    bool& running;
    ~ResetRunning() { running = false; }
  } reset{state.running};

  while (!state.queued.empty() || !state.active.empty()) {
    state.StartQueued();
    state.CompleteFinished();
    if (state.active.empty()) continue;
    state.WaitAndDispatch();
    state.CompleteFinished();
  }
}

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
