// One-time start of net-snmp (see net_snmp_library.h).
#include "snmp/net_snmp_library.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <clocale>
#include <string>

namespace ps::snmp {

namespace {

// net-snmp keeps state in its persistent folder and creates sub-folders there even for a
// manager (cert_indexes/). A folder below a device file can never be created, so it neither
// reads nor writes anything of its own anywhere.
constexpr char kNoPersistentFolder[] = "/dev/null/printscout-snmp";

constexpr char kApplicationName[] = "printscout";

void SetLibraryBoolean(int which) { netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, which, 1); }

void StartNetSnmp() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string savedCtype = current != nullptr ? current : "C";

  // Registered first: with no log handler enabled net-snmp writes its messages to stderr.
  netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);

  SetLibraryBoolean(NETSNMP_DS_LIB_DONT_READ_CONFIGS);
  SetLibraryBoolean(NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD);
  SetLibraryBoolean(NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE);
  SetLibraryBoolean(NETSNMP_DS_LIB_DONT_PERSIST_STATE);
  SetLibraryBoolean(NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES);
  SetLibraryBoolean(NETSNMP_DS_LIB_NO_TOKEN_WARNINGS);
  SetLibraryBoolean(NETSNMP_DS_LIB_PRINT_NUMERIC_OIDS);
  SetLibraryBoolean(NETSNMP_DS_LIB_DONT_BREAKDOWN_OIDS);
  netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT,
                     NETSNMP_OID_OUTPUT_NUMERIC);
  netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, kNoPersistentFolder);
  // An empty MIB search path: the default module list then finds nothing to load.
  netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_MIBDIRS, "");
  netsnmp_set_mib_directory("");

  init_snmp(kApplicationName);

  std::setlocale(LC_CTYPE, savedCtype.c_str());
}

}  // namespace

void EnsureNetSnmpStarted() {
  static const bool started = (StartNetSnmp(), true);
  (void)started;
}

}  // namespace ps::snmp
