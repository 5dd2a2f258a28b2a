// The device identification as a sequence of steps, each a set of GETs that may go out
// together, so that a blocking reader (one GET after another) and a search that reads many
// devices at once on one request loop follow the same rules from the same code:
//   1. sysObjectID; no answer: the device is dropped;
//   2. for an agent identifier (NeedsControllerModel), the controller model;
//   3. the descriptive reads of an accepted class (DescriptiveOidsOf): the name object, the
//      system name and the location; a read that fails leaves its field empty.
// Step 3 happens only when ClassifyDevice and the family selection (AcceptedClass) keep the
// device.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "identify/controller_classification.h"
#include "identify/device_identification.h"
#include "identify/family_selection.h"

namespace ps {

class IdentificationSteps {
 public:
  // The value text of one GET, nullopt when the device did not answer it.
  using Value = std::optional<std::string>;

  IdentificationSteps(QV7720ModelNames qv7720Names, FamilySelection selection);

  // The objects of the current step, in their order; empty once the identification is over.
  const std::vector<std::string>& Reads() const { return reads_; }
  // The answers to Reads(), in the same order; moves on to the next step (or to the end).
  void Answer(const std::vector<Value>& values);

  bool Done() const { return reads_.empty(); }
  // Once Done(): the identity of an accepted device, nullopt for a dropped one.
  const std::optional<DeviceIdentity>& Result() const { return result_; }

 private:
  enum class Step { SysObjectId, ControllerModel, Descriptive, End };

  void Classify(const Value& controllerModel);
  void Finish(std::optional<DeviceIdentity> result);

  QV7720ModelNames qv7720Names_;
  FamilySelection selection_;
  Step step_ = Step::SysObjectId;
  std::string sysObjectId_;
  std::vector<std::string> reads_;
  std::optional<DeviceIdentity> result_;
};

}  // namespace ps
