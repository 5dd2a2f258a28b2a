// The identification's reads and decisions over a scripted device: which objects are read in
// which order, the model-read rules, the family selection, failed reads, and the version and
// security-level rules.
#include "identify/device_identification.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "identify/device_oids.h"

namespace ps {
namespace {

using enum ControllerFamily;

const std::string P = "1.3.6.1.4.1.271828.2.3";
const std::string kWindows = "1.3.6.1.4.1.311.1.1.3.1.2";
const std::string kNetSnmp = "1.3.6.1.4.1.8072.3.2.10";
// Must stay above kNameDot1, which is built from it: constants of one source file are initialized
// in the order of their definitions.
const std::string kName = kControllerNameOid;
const std::string kNameDot1 = kName + ".1";
const QV7720ModelNames kNames{"QV-7720", "QV7720"};

// A device that answers the objects it holds and nothing else, and records every GET.
class ScriptedDevice : public DeviceReader {
 public:
  explicit ScriptedDevice(std::map<std::string, std::string> objects)
      : objects_(std::move(objects)) {}
  std::optional<std::string> Get(const char* szOid) override {
    // Recorded before the lookup, so a read that finds nothing counts as well. The tests rely on
    // this to see which missing objects were asked for.
    reads.push_back(szOid);
    // The map's keys are std::string, so the text of the identifier is compared and not the
    // pointer.
    const auto found = objects_.find(szOid);
    if (found == objects_.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> reads;

 private:
  std::map<std::string, std::string> objects_;
};

// Holds the name under the ".1" object and has neither the plain name object nor a model. An
// identification that read the wrong name object would come back with an empty name.
std::map<std::string, std::string> Printer(const std::string& sysObjectId) {
  return {{kSysObjectIdOid, sysObjectId},
          {kNameDot1, "Front desk"},
          {kSysNameOid, "printer-7"},
          {kControllerLocationOid, "Floor 2"}};
}

TEST(IdentifyWithReader, SelectedFamilyReadsNameSystemNameAndLocation) {
  ScriptedDevice device(Printer(P + ".15.4.1"));
  const auto identity = IdentifyWithReader(device, kNames, FamilySelection::Of({Elm}));
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->name, "Front desk");
  EXPECT_EQ(identity->systemName, "printer-7");
  EXPECT_EQ(identity->location, "Floor 2");
  // The exact list also proves that no model was asked for: an identifier below P is classified by
  // itself.
  EXPECT_EQ(device.reads, (std::vector<std::string>{kSysObjectIdOid, kNameDot1, kSysNameOid,
                                                    kControllerLocationOid}));
}

TEST(IdentifyWithReader, DroppedDevicesCostOnlyTheirClassifyingReads) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> objects;
    FamilySelection selection;
    std::vector<std::string> reads;
  };
  // The first read happens even with nothing selected, since the family is known only afterwards.
  // In the "qv-7730" case the device must not fall back to the selected XR2, and its name, though
  // present, must not be read. The net-snmp cases accept every family and still end after the
  // model read, because no row matches.
  Case cases[] = {
      {"no answer", {}, FamilySelection::All(), {kSysObjectIdOid}},
      {"Elm not selected", Printer(P + ".15"), FamilySelection::Of({Cedar}), {kSysObjectIdOid}},
      {"nothing selected", Printer(P + ".15"), FamilySelection(), {kSysObjectIdOid}},
      {"no family", Printer(P + ".14.1.1"), FamilySelection::All(), {kSysObjectIdOid}},
      {"QV7730 unselected, XR2 selected",
       {{kSysObjectIdOid, kWindows}, {kControllerModelOid, "qv-7730"}, {kName, "PC"}},
       FamilySelection::Of({XR2, QV7720}),
       {kSysObjectIdOid, kControllerModelOid}},
      {"net-snmp agent of another model",
       {{kSysObjectIdOid, kNetSnmp}, {kControllerModelOid, "QV-1"}},
       FamilySelection::All(),
       {kSysObjectIdOid, kControllerModelOid}},
      {"net-snmp agent without the model object",
       {{kSysObjectIdOid, kNetSnmp}},
       FamilySelection::All(),
       {kSysObjectIdOid, kControllerModelOid}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDevice device(c.objects);
    EXPECT_FALSE(IdentifyWithReader(device, kNames, c.selection));
    EXPECT_EQ(device.reads, c.reads);
  }
}

TEST(IdentifyWithReader, PcBasedModelsReadTheNameObjectWithoutSuffix) {
  struct Case {
    std::string sysObjectId;
    std::optional<std::string> model;
    ControllerFamily family;
  };
  for (const Case& c : {Case{kWindows, "QV-7720", QV7720}, Case{kNetSnmp, "qv7720", QV7720},
                        Case{kWindows, "qv-7730", QV7730}, Case{kWindows, std::nullopt, XR2}}) {
    SCOPED_TRACE(c.sysObjectId + " " + c.model.value_or("(no model)"));
    // The name is stored without ".1" only, so reading the suffixed object would leave it empty
    // and fail the comparison below.
    std::map<std::string, std::string> objects{{kSysObjectIdOid, c.sysObjectId},
                                               {kName, "PC controller"}};
    // Without a model the object is left out altogether, so Get returns nullopt and not an empty
    // text. The model read still appears in the expected list.
    if (c.model) objects[kControllerModelOid] = *c.model;
    ScriptedDevice device(objects);
    // Only the device's own family is selected: the identification found that one.
    const auto identity = IdentifyWithReader(device, kNames, FamilySelection::Of({c.family}));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->name, "PC controller");
    EXPECT_EQ(device.reads, (std::vector<std::string>{kSysObjectIdOid, kControllerModelOid, kName,
                                                      kSysNameOid, kControllerLocationOid}));
  }
}

TEST(IdentifyWithReader, FailedDescriptiveReadsLeaveTheirFieldsEmpty) {
  // Name and location are missing here. The system object identifier alone decides whether a
  // device is listed; a failed descriptive read costs just its own field.
  ScriptedDevice device({{kSysObjectIdOid, P + ".17.1"}, {kSysNameOid, "only-sysname"}});
  const auto identity = IdentifyWithReader(device, kNames, FamilySelection::Of({Cedar}));
  ASSERT_TRUE(identity);  // still listed
  EXPECT_EQ(identity->name, "");
  EXPECT_EQ(identity->systemName, "only-sysname");
  EXPECT_EQ(identity->location, "");
}

TEST(IdentifyRules, VersionsAndSecurityLevels) {
  EXPECT_EQ(IdentifySnmpVersionOf(1), 1);
  EXPECT_EQ(IdentifySnmpVersionOf(3), 3);
  EXPECT_EQ(IdentifySnmpVersionOf(13), 3);  // both versions configured: read as SNMPv3
  // Any value other than 1, 3 and 13 in this list gives no version at all, so there is no default
  // to fall back on.
  for (int other : {0, 2, 4, 12, -1}) EXPECT_FALSE(IdentifySnmpVersionOf(other)) << other;
  // The results are SNMPv3's own level numbers: 3 is authentication with privacy, 2 is
  // authentication alone. Code 2 gives 3, while 1 and 0 both give 2.
  EXPECT_EQ(IdentifySecurityLevelOf(2), 3);
  EXPECT_EQ(IdentifySecurityLevelOf(1), 2);
  EXPECT_EQ(IdentifySecurityLevelOf(0), 2);
}

// A loopback UDP socket that stands where a device would: it counts the requests that reach
// it and answers none.
class SilentDevice {
 public:
  SilentDevice() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
    // Zeroing leaves the port at 0, which makes bind choose a free one. getsockname then reads the
    // chosen port back, in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentDevice() { close(fd_); }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Takes the waiting datagrams out of the socket, so a second call counts from zero. MSG_DONTWAIT
  // makes recv return -1 once the queue is empty, which ends the loop without blocking. A datagram
  // longer than the buffer is cut but still counts as one.
  int RequestsReceived() const {
    int count = 0;
    char buffer[2048];
    while (recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) >= 0) ++count;
    return count;
  }

 private:
  int fd_;
  unsigned port_ = 0;
};

TEST(ReadDeviceIdentity, SendsNothingWithoutAVersionOrADecryptedIdFile) {
  const IdentifyCredentials noIdFile{};
  // 3 and 13 are read as SNMPv3 and lack an ID file here; 2 and 0 are no version.
  for (int version : {3, 13, 2, 0}) {
    SilentDevice device;
    EXPECT_FALSE(ReadDeviceIdentity(device.Address().c_str(), version, noIdFile, 1, kNames,
                                    FamilySelection::All()));
    // The result is false whether or not a request went out, because this socket does not answer.
    // The count is what tells the two apart.
    EXPECT_EQ(device.RequestsReceived(), 0) << "version " << version;
  }
  // The same device is asked for version 1, and for 13 with a decrypted ID file.
  IdentifyCredentials idFile{true, "PGN", "labmd5", "labauth-md5", "labpriv-md5", 2, 2};
  for (auto [version, credentials] : {std::pair{1, noIdFile}, std::pair{13, idFile}}) {
    SilentDevice device;
    EXPECT_FALSE(ReadDeviceIdentity(device.Address().c_str(), version, credentials, 1, kNames,
                                    FamilySelection::All()));
    // The exact number is left open, since a request without an answer may be repeated.
    EXPECT_GT(device.RequestsReceived(), 0) << "version " << version;
  }
}

}  // namespace
}  // namespace ps
