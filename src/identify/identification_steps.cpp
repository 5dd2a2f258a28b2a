// The steps of the device identification (see identification_steps.h).
#include "identify/identification_steps.h"

#include <array>
#include <utility>

#include "identify/device_oids.h"

namespace ps {

// The first read is set here, so Done() is false until an answer has been given.
IdentificationSteps::IdentificationSteps(QV7720ModelNames qv7720Names, FamilySelection selection)
    : qv7720Names_(std::move(qv7720Names)),
      selection_(std::move(selection)),
      reads_{kSysObjectIdOid} {}

void IdentificationSteps::Answer(const std::vector<Value>& values) {
  // A position without a value counts as a read that failed, so a short list is handled like
  // missing answers.
  auto valueAt = [&values](std::size_t i) { return i < values.size() ? values[i] : Value(); };
  switch (step_) {
    case Step::SysObjectId: {
      const Value sysObjectId = valueAt(0);
      if (!sysObjectId) {
        Finish(std::nullopt);
        return;
      }
      // Kept in a member because Classify needs it again after the controller model has been read
      // in the next step.
      sysObjectId_ = *sysObjectId;
      if (NeedsControllerModel(sysObjectId_)) {
        step_ = Step::ControllerModel;
        reads_ = {kControllerModelOid};
        return;
      }
      Classify(std::nullopt);
      return;
    }
    case Step::ControllerModel:
      // A failed model read does not drop the device by itself: the rows that need no model can
      // still match.
      Classify(valueAt(0));
      return;
    case Step::Descriptive: {
      DeviceIdentity identity;
      // The same order as DescriptiveOidsOf, which is what ties each value to its field.
      std::string* const fields[] = {&identity.name, &identity.systemName, &identity.location};
      for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (Value value = valueAt(i)) *fields[i] = std::move(*value);
      }
      Finish(std::move(identity));
      return;
    }
    // A further call after the end changes nothing, and the result stays.
    case Step::End:
      return;
  }
}

void IdentificationSteps::Classify(const Value& controllerModel) {
  const std::optional<std::string_view> model =
      controllerModel ? std::optional<std::string_view>(*controllerModel) : std::nullopt;
  const std::optional<DeviceClass> accepted =
      AcceptedClass(ClassifyDevice(sysObjectId_, model, qv7720Names_), selection_);
  if (!accepted) {
    Finish(std::nullopt);
    return;
  }
  const std::array<std::string, 3> oids = DescriptiveOidsOf(*accepted);
  step_ = Step::Descriptive;
  reads_.assign(oids.begin(), oids.end());
}

void IdentificationSteps::Finish(std::optional<DeviceIdentity> result) {
  step_ = Step::End;
  // Done() tests for an empty list, so clearing it is what ends the reader's loop.
  reads_.clear();
  result_ = std::move(result);
}

}  // namespace ps
