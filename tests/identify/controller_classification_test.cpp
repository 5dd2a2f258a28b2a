// The classification table as the device identification reads it (first match wins), and
// that the installer report reads the same rows with its own restrictions.
#include "identify/controller_classification.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "identify/installer_families.h"

namespace ps {
namespace {

const std::string P = "1.3.6.1.4.1.271828.2.3";
const std::string kWindows = "1.3.6.1.4.1.311.1.1.3.1.2";
const std::string kNetSnmp = "1.3.6.1.4.1.8072.3.2.10";
const QV7720ModelNames kNames{"QV-7720", "QV7720"};

using enum ControllerFamily;

struct Case {
  std::string sysObjectId;
  std::optional<std::string> model;  // nullopt: the model object is missing
  std::optional<ControllerFamily> family;
  NameObject nameObject = NameObject::WithSuffix;
};

TEST(ClassifyDevice, TableOfIdentifiers) {
  const Case kCases[] = {
      // Containment: anything that holds P.15 is Elm, also P.150.
      {P + ".15.4.1", {}, Elm},
      {P + ".150", {}, Elm},
      // Alder compares the whole text, without regard to case.
      {P + ".14.1", {}, Alder},
      {P + ".14.2", {}, Alder},
      {P + ".14.1.1", {}, std::nullopt},
      {P + ".14", {}, std::nullopt},
      // P.30 and P.31 are Spruce and Willow, like P.28 and P.29.
      {P + ".28.1", {}, Spruce},
      {P + ".30", {}, Spruce},
      {P + ".29.1", {}, Willow},
      {P + ".31", {}, Willow},
      {P + ".16.1", {}, Dogwood},
      {P + ".17.1", {}, Cedar},
      {P + ".18.1", {}, Birch},
      {P + ".19.1", {}, Hazel},
      {P + ".20.1", {}, Juniper},
      {P + ".21.1", {}, Larch},
      {P + ".24", {}, Larch},
      {P + ".22.1", {}, Maple},
      {P + ".25.1", {}, Oak},
      {P + ".26.1", {}, Pine},
      {P + ".27.1", {}, Rowan},
      {P + ".23", {}, std::nullopt},
      {P, {}, std::nullopt},
      {"", {}, std::nullopt},
      {"1.3.6.1.4.1.9.1.1", {}, std::nullopt},
      // The first match decides: Elm (row 5) before Cedar (row 7), Pine before Oak.
      {P + ".15." + P + ".17", {}, Elm},
      {P + ".25." + P + ".26", {}, Pine},
      // The PC-based models: the controller model decides, compared without regard to case;
      // their name object has no ".1".
      {kWindows, "QV-7720", QV7720, NameObject::Plain},
      {kWindows, "qv7720", QV7720, NameObject::Plain},
      {kNetSnmp, "QV-7720", QV7720, NameObject::Plain},
      {kWindows, "QV-7730", QV7730, NameObject::Plain},
      {kWindows, "qv-7730", QV7730, NameObject::Plain},
      {kNetSnmp, "Qv-7730", QV7730, NameObject::Plain},
      // A Windows agent that is neither, or without the model object, is an XR2.
      {kWindows, "QV-9999", XR2, NameObject::Plain},
      {kWindows, std::nullopt, XR2, NameObject::Plain},
      {kWindows, "", XR2, NameObject::Plain},
      // A net-snmp agent that is neither matches nothing.
      {kNetSnmp, "QV-9999", std::nullopt},
      {kNetSnmp, std::nullopt, std::nullopt},
      // Agents are compared as whole texts.
      {kWindows + ".1", "QV-7720", std::nullopt},
      {"1.3.6.1.4.1.8072.3.2.100", "QV-7720", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sysObjectId + " / " + c.model.value_or("(no model)"));
    const std::optional<std::string_view> model =
        c.model ? std::optional<std::string_view>(*c.model) : std::nullopt;
    const std::optional<DeviceClass> result = ClassifyDevice(c.sysObjectId, model, kNames);
    ASSERT_EQ(result.has_value(), c.family.has_value());
    if (!result) continue;
    EXPECT_EQ(FamilyName(result->family), FamilyName(*c.family));
    EXPECT_EQ(result->nameObject, c.nameObject);
  }
}

TEST(ClassifyDevice, ModelIsReadOnlyForTheAgentIdentifiers) {
  EXPECT_TRUE(NeedsControllerModel(kWindows));
  EXPECT_TRUE(NeedsControllerModel(kNetSnmp));
  EXPECT_FALSE(NeedsControllerModel(P + ".15.1"));
  EXPECT_FALSE(NeedsControllerModel(kWindows + ".0"));
  EXPECT_FALSE(NeedsControllerModel(""));
}

TEST(ClassifyDevice, EmptyModelNamesNeverMatch) {
  // A language library without strings 67 and 68 must not take an empty model for a QV7720.
  const QV7720ModelNames none{};
  EXPECT_EQ(ClassifyDevice(kWindows, "", none)->family, XR2);
  EXPECT_FALSE(ClassifyDevice(kNetSnmp, "", none));
}

// The installer reads the same table: every row it uses gives its family there, and the rows
// it skips (the PC-based models, P.30 and P.31) give nothing.
TEST(ClassificationTable, InstallerUsesItsRowsOfTheSameTable) {
  ASSERT_EQ(ClassificationTable().size(), 19u);
  for (const ClassificationRow& row : ClassificationTable()) {
    const std::string id(row.ids[0]);
    SCOPED_TRACE(id);
    EXPECT_EQ(IsInstallerFamily(row.family, id), row.usedByInstaller);
  }
  EXPECT_TRUE(IsInstallerFamily(Spruce, P + ".28.1"));
  EXPECT_FALSE(IsInstallerFamily(Spruce, P + ".30.1"));
  EXPECT_FALSE(IsInstallerFamily(XR2, kWindows));
}

}  // namespace
}  // namespace ps
