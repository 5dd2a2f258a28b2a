// RegisterWindowMessageA over a process-wide table.
#include "platform/window_message.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ascii_case.h"

namespace ps::platform {

UINT RegisterWindowMessageA(const char* lpString) {
  static constexpr UINT kFirstId = 0xC000;
  static constexpr UINT kLastId = 0xFFFF;
  if (lpString == nullptr || *lpString == '\0') return 0;
  static std::mutex mutex;
  static std::unordered_map<std::string, UINT> ids;
  std::lock_guard lock(mutex);
  std::string key = FoldAsciiCase(lpString);
  if (auto found = ids.find(key); found != ids.end()) return found->second;
  UINT id = kFirstId + static_cast<UINT>(ids.size());
  if (id > kLastId) return 0;  // the range is used up, as on Windows
  ids.emplace(std::move(key), id);
  return id;
}

}  // namespace ps::platform
