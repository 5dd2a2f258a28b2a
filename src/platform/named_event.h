// Named events that stand in for the Win32 ones the system uses for single-instance checks:
// an exclusive flock on a file in $XDG_RUNTIME_DIR/printscout/ (fallback: a 0700 folder of
// the user's own under /tmp, /tmp/printscout-<uid>). The name exists while its holder keeps
// the object, and goes away when the holder destroys it, exits or dies. Names are
// case-sensitive and may hold any bytes (they are encoded into a file name); an empty name
// cannot be created. Exists() only looks: it never takes a name from its holder.
#pragma once

#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace ps::platform {

class NamedEvent {
 public:
  enum class CreateResult { Created, AlreadyExists, Failed };

  // Movable, not copyable; destroying the object releases the name.

  // CreateEventA with a name: Created when this object now holds the name; AlreadyExists
  // when another holder (this process or another) has it; Failed when it cannot be made.
  // A name this object held before is released first.
  CreateResult Create(std::string_view name);
  // OpenEventA: true when some holder has the name.
  static bool Exists(std::string_view name);

  bool IsHeld() const { return fd_.IsOpen(); }
  void Close() { fd_.reset(); }  // closing the descriptor releases the lock

 private:
  UniqueFd fd_;
};

}  // namespace ps::platform
