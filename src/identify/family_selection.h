// Which controller families and models the user wants listed: the device identification
// drops every device whose family this does not select. The discovery's search settings
// decide it (one flag per family and model); the selection only asks them.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include "identify/controller_family.h"

namespace ps {

class FamilySelection {
 public:
  using Predicate = std::function<bool(ControllerFamily)>;

  // Selects nothing.
  FamilySelection() = default;
  // Asks isSelected for each family (for example the search settings' flags).
  explicit FamilySelection(Predicate isSelected) : isSelected_(std::move(isSelected)) {}

  static FamilySelection Of(std::initializer_list<ControllerFamily> families);
  static FamilySelection All();

  bool IsSelected(ControllerFamily family) const { return isSelected_ && isSelected_(family); }

 private:
  Predicate isSelected_;
};

}  // namespace ps
