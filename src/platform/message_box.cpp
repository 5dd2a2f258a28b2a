// The message-box service: a replaceable handler, by default a line on stderr.
#include "platform/message_box.h"

#include <unistd.h>

#include <mutex>

namespace ps::platform {
namespace {

int WriteToStderr(const MessageBoxRequest& request) {
  std::string line = request.caption.empty() ? request.text : request.caption + ": " + request.text;
  line += '\n';
  ssize_t written = write(STDERR_FILENO, line.data(), line.size());
  (void)written;
  return IDOK;
}

std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(HandlerMutex());
  MessageBoxHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

int MessageBoxA(void* /*hWnd*/, const char* lpText, const char* lpCaption, UINT uType) {
  MessageBoxRequest request{lpText ? lpText : "", lpCaption ? lpCaption : "", uType};
  MessageBoxHandler handler;
  {
    std::lock_guard lock(HandlerMutex());
    handler = Handler();
  }
  // Called outside the lock: a handler may itself replace the handler.
  return handler ? handler(request) : WriteToStderr(request);
}

}  // namespace ps::platform
