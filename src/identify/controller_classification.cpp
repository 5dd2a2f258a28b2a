// The classification table and its two readers: the first-match classifier of the device
// identification and the per-family test of the installer report.
#include "identify/controller_classification.h"

#include "platform/ascii_case.h"

namespace ps {
namespace {

using enum ControllerFamily;
using enum SysObjectIdTest;
using enum NameObject;

// Order matters, because ClassifyDevice takes the first row that passes. XR2 accepts
// kWindowsAgentId with whatever model, so the two QV rows must stand before it. With that
// identifier, model "QV-7730" gives QV7730 and an unknown model gives XR2; with kNetSnmpAgentId an
// unknown model matches no row. The last field is usedByInstaller: Spruce and Willow each have a
// second row that only ClassifyDevice uses.
constexpr ClassificationRow kTable[] = {
    {Equals, {kWindowsAgentId, kNetSnmpAgentId}, ModelTest::QV7720Names, QV7720, Plain, false},
    {Equals, {kWindowsAgentId, kNetSnmpAgentId}, ModelTest::QV7730Name, QV7730, Plain, false},
    {Equals, {kWindowsAgentId}, ModelTest::None, XR2, Plain, false},
    {Equals,
     {"1.3.6.1.4.1.271828.2.3.14.1", "1.3.6.1.4.1.271828.2.3.14.2"},
     ModelTest::None,
     Alder,
     WithSuffix,
     true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.15"}, ModelTest::None, Elm, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.16"}, ModelTest::None, Dogwood, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.17"}, ModelTest::None, Cedar, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.18"}, ModelTest::None, Birch, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.19"}, ModelTest::None, Hazel, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.20"}, ModelTest::None, Juniper, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.26"}, ModelTest::None, Pine, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.27"}, ModelTest::None, Rowan, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.25"}, ModelTest::None, Oak, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.28"}, ModelTest::None, Spruce, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.29"}, ModelTest::None, Willow, WithSuffix, true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.30"}, ModelTest::None, Spruce, WithSuffix, false},
    {Contains, {"1.3.6.1.4.1.271828.2.3.31"}, ModelTest::None, Willow, WithSuffix, false},
    {Contains,
     {"1.3.6.1.4.1.271828.2.3.21", "1.3.6.1.4.1.271828.2.3.24"},
     ModelTest::None,
     Larch,
     WithSuffix,
     true},
    {Contains, {"1.3.6.1.4.1.271828.2.3.22"}, ModelTest::None, Maple, WithSuffix, true},
};

constexpr std::string_view kQV7730ModelName = "QV-7730";

bool IdentifierPasses(const ClassificationRow& row, std::string_view sysObjectId) {
  for (std::string_view id : row.ids) {
    // Unused places in a row's ids are skipped. Searching for an empty text succeeds at position
    // 0, so in a Contains row it would match every device.
    if (id.empty()) continue;
    // Equals needs the whole identifier, while Contains also accepts a longer one with further
    // parts after the listed text.
    if (row.test == Equals ? platform::EqualsIgnoreAsciiCase(sysObjectId, id)
                           : sysObjectId.find(id) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// An empty name (a language library without the string) never matches.
bool ModelIs(std::string_view model, std::string_view name) {
  // Without the first test, a device reporting an empty model would equal a name that could not be
  // loaded.
  return !name.empty() && platform::EqualsIgnoreAsciiCase(model, name);
}

// A missing model fails both name tests but passes None, so a kWindowsAgentId device whose model
// is unknown ends up as XR2.
bool ModelPasses(ModelTest test, std::optional<std::string_view> model,
                 const QV7720ModelNames& qv7720Names) {
  switch (test) {
    case ModelTest::None:
      return true;
    case ModelTest::QV7720Names:
      return model && (ModelIs(*model, qv7720Names.first) || ModelIs(*model, qv7720Names.second));
    case ModelTest::QV7730Name:
      return model && ModelIs(*model, kQV7730ModelName);
  }
  return false;
}

}  // namespace

std::span<const ClassificationRow> ClassificationTable() { return kTable; }

// Names the same two identifiers as the table rows with a model test. A new row with such a test
// needs its identifier here too, or this function will not report that the model is needed.
bool NeedsControllerModel(std::string_view sysObjectId) {
  return platform::EqualsIgnoreAsciiCase(sysObjectId, kWindowsAgentId) ||
         platform::EqualsIgnoreAsciiCase(sysObjectId, kNetSnmpAgentId);
}

// No matching row gives nullopt, which leaves the device without a family.
std::optional<DeviceClass> ClassifyDevice(std::string_view sysObjectId,
                                          std::optional<std::string_view> controllerModel,
                                          const QV7720ModelNames& qv7720Names) {
  for (const ClassificationRow& row : kTable) {
    if (IdentifierPasses(row, sysObjectId) &&
        ModelPasses(row.model, controllerModel, qv7720Names)) {
      return DeviceClass{row.family, row.nameObject};
    }
  }
  return std::nullopt;
}

// Looks at identifiers only, since the rows marked for the installer have no model test. QV7720,
// QV7730 and XR2 therefore always give false. An identifier ending in 2.3.30 is classified as
// Spruce above but gives false for Spruce here, because that row is not marked.
bool MatchesInstallerRow(ControllerFamily family, std::string_view sysObjectId) {
  for (const ClassificationRow& row : kTable) {
    if (row.usedByInstaller && row.family == family && IdentifierPasses(row, sysObjectId)) {
      return true;
    }
  }
  return false;
}

}  // namespace ps
