// Named events that stand in for the Win32 ones the system uses for single-instance checks:
// an exclusive flock on a file in $XDG_RUNTIME_DIR/printscout/ (fallback: a 0700 folder of
// the user's own under /tmp). The name exists while its holder keeps the object, and goes
// away when the holder destroys it, exits or dies.
#pragma once

#include <string>
#include <string_view>

namespace ps::platform {

class NamedEvent {
 public:
  enum class CreateResult { Created, AlreadyExists, Failed };

  NamedEvent() = default;
  NamedEvent(NamedEvent&& other) noexcept;
  NamedEvent& operator=(NamedEvent&& other) noexcept;
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;
  ~NamedEvent();  // releases the name

  // CreateEventA with a name: Created when this object now holds the name; AlreadyExists
  // when another holder (this process or another) has it; Failed when it cannot be made.
  CreateResult Create(std::string_view name);
  // OpenEventA: true when some holder has the name.
  static bool Exists(std::string_view name);

  bool IsHeld() const { return fd_ >= 0; }
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace ps::platform
