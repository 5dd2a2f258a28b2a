/*
 * printscout: reading the per-user store from C.
 *
 * libprintscout.so leaves its results for the calling program in the current user's store
 * (the file registry.sqlite3 in the configuration folder: $PRINTSCOUT_HOME, else
 * $XDG_CONFIG_HOME/printscout, else ~/.config/printscout). These functions open its keys,
 * read and list their values, and close them again, through the same store, with the same
 * locking and the same rules as the library itself: key paths are parts joined by a
 * backslash, compared without regard to ASCII case; a value is a type code and its bytes.
 * They may be called from any thread and at the same time as the library's own functions;
 * a write of another process is seen whole or not at all. None of them throws or keeps a
 * pointer the caller gave; every buffer is the caller's (as RegQueryValueEx does: a size in,
 * the size used or needed out).
 *
 * What the library writes and reads for callers (all under the store's root; <n> is a decimal
 * number as "%d" writes it; texts are PRINTSCOUT_STORE_TEXT values that end with their NUL,
 * unless said otherwise):
 *
 * The selection hand-over, written when the user presses OK in the discovery dialog
 * (DoNetworkDiscovery) and removed when the user cancels, under
 *   Software\printscout\Discovery\Installer
 *   "Last Selected IP"           the printer's address as the list shows it (IPv4 dotted,
 *                                IPv6 compressed, a link-local one with "%" and its interface,
 *                                IPX network:node)
 *   "Last Selected Name"         its name
 *   "Last Selected Location"     its location
 *   "Last Selected Model"        its model
 *   "Last Selected SNMP Version" "V1/V2" or "V3" for a printer the search found; "V1,V2" or
 *                                "V3" for one added by hand
 *   "Last Selected Port"         the port the printer gave, a decimal number from 1 to 65535,
 *                                or "" when it gave none (or something that is no port)
 * Each text holds at most 259 bytes. The six are written in one transaction: they always
 * belong to one printer. OK with no printer selected leaves earlier values as they are.
 *
 * The discovery history, written after every search of the discovery dialog, but only when
 * its key exists: the caller creates it (printscout_store_create_key) to opt in. The key is
 * "<base>\LastDiscovered", where <base> is by the caller code
 *   4, 5                         Software\printscout\Document Monitor
 *   12, 21                       Software\printscout\Network Tools
 *   19, 23, 28, 31, 47, 88, 89, 91-94, 96, 100-103, 124-128, 137-140, 142
 *                                Software\printscout\Discovery
 * (other caller codes keep no history). Its values "0", "1", ... up to "1027" hold the
 * addresses the last search listed, each once (compared without regard to case), in the
 * order they were found, numbered without gaps; with more than 1028 addresses the later ones
 * replace "1027" in turn. Every other value of the key is removed when the history is written,
 * all in one transaction.
 *
 * The installer's devices, written by DoNetworkDiscoveryInstaller under
 *   Software\printscout\Installer\Devices
 *   "Address<n>", "Name<n>", "SNMP Version<n>" (always ""), "Location<n>", "Model<n>"
 * for n = 1, 2, ... in the order IPX, IPv4, IPv6. A run leaves exactly its own devices: its
 * last write also removes every such value above its last number (all of them when it found
 * nothing). So the devices of the last run are Address1, Address2, ... up to the first number
 * that is missing. Other values of the key are left as they are.
 *
 * The search settings of the discovery dialog, read when it opens and written at OK, under a
 * key by the caller code:
 *   4, 5                         Software\printscout\Document Monitor\Settings
 *   12, 21                       Software\printscout\Network Tools\Settings
 *   every other code             Software\printscout\Discovery\Settings
 *   "DoIpDiscovery"              number: search over TCP/IP (read and written)
 *   "DoIpxDiscovery", "DoIpv4Discovery", "DoIpv6Discovery", "DoIpDiscoveryUseSubnet"
 *                                numbers, 0 or 1 (written)
 *   "DoIpDiscoveryRangeFrom", "DoIpDiscoveryRangeTo"
 *                                the IPv4 range searched instead of the local subnet, dotted
 *   "DoIpDiscoveryIPV6RangeFrom", "DoIpDiscoveryIPV6RangeTo"
 *                                the IPv6 range answers are kept in
 * The settings keys are never created by the library: without one, nothing is written and
 * the defaults apply. A value of another type than the one listed counts as missing.
 *
 * The SNMP settings of a caller (CallSNMPSettingsDlg) are under Software\printscout\Network
 * Tools or a key below it named for the caller: "SNMPVersion" (number: 1 SNMP v1/v2c, 3
 * SNMPv3, 13 both), "IDFilePath" and "LastSelectedIDFilePath" (texts without their NUL).
 */
#ifndef PRINTSCOUT_STORE_H_
#define PRINTSCOUT_STORE_H_

#include <stdint.h>

#include "printscout/printscout.h" /* PRINTSCOUT_API */

#ifdef __cplusplus
extern "C" {
#endif

/* An open key. Opaque; from printscout_store_open_key or printscout_store_create_key, given
 * back with printscout_store_close_key. A handle that was closed is refused, not followed. */
typedef struct PrintscoutStoreKey PrintscoutStoreKey;

/* Results (the Win32 codes of the same meaning). */
#define PRINTSCOUT_STORE_OK 0
#define PRINTSCOUT_STORE_NOT_FOUND 2          /* no such key or value */
#define PRINTSCOUT_STORE_ACCESS_DENIED 5      /* the store or its folder is not the user's own */
#define PRINTSCOUT_STORE_INVALID_HANDLE 6     /* a closed or unknown key */
#define PRINTSCOUT_STORE_INVALID_PARAMETER 87 /* a null pointer where one is needed, a name too long */
#define PRINTSCOUT_STORE_BAD_PATH 161         /* a path with an empty part or a leading backslash */
#define PRINTSCOUT_STORE_MORE_DATA 234        /* the buffer is too small: *size says how large */
#define PRINTSCOUT_STORE_NO_MORE_ITEMS 259    /* the index is past the last entry */
#define PRINTSCOUT_STORE_NOT_A_STORE 1009     /* the store file is no printscout store */
#define PRINTSCOUT_STORE_IO_FAILED 1016       /* the store could not be read or written */
#define PRINTSCOUT_STORE_KEY_DELETED 1018     /* the key was deleted since it was opened */

/* Value types. */
#define PRINTSCOUT_STORE_TEXT 1   /* text (REG_SZ) */
#define PRINTSCOUT_STORE_NUMBER 4 /* 32-bit number, 4 bytes little-endian (REG_DWORD) */

/*
 * Opens the existing key at path (parts joined by "\") below parent, for reading; parent null
 * is the store's root, path null or "" names parent itself. *key receives the handle (null on
 * failure). PRINTSCOUT_STORE_NOT_FOUND when there is no such key: nothing is created.
 */
PRINTSCOUT_API int32_t printscout_store_open_key(PrintscoutStoreKey* parent, const char* path,
                                                 PrintscoutStoreKey** key);

/* As printscout_store_open_key, but creates every missing key of the path (e.g. the history
 * key, to opt in to the history). */
PRINTSCOUT_API int32_t printscout_store_create_key(PrintscoutStoreKey* parent, const char* path,
                                                   PrintscoutStoreKey** key);

/*
 * Reads the value name (null or "" is the key's unnamed value). *type (may be null) receives
 * its type. data may be null: *size then receives the value's size in bytes. Otherwise *size
 * is data's size: the value's bytes are copied exactly as stored (a text with its NUL, when it
 * was stored with one) and *size set to their number; when they do not fit, nothing is
 * copied, *size is set to the size needed and the result is PRINTSCOUT_STORE_MORE_DATA.
 */
PRINTSCOUT_API int32_t printscout_store_read_value(PrintscoutStoreKey* key, const char* name,
                                                   uint32_t* type, void* data, uint32_t* size);

/*
 * The value at index (0, 1, ...) of the key, in the order of the names compared without
 * regard to case; PRINTSCOUT_STORE_NO_MORE_ITEMS past the last. *nameSize: in, the size of
 * name in bytes; out, the name's length without its NUL (PRINTSCOUT_STORE_MORE_DATA, nothing
 * copied, when the name and its NUL do not fit). type, data and size as for
 * printscout_store_read_value (each may be null). Listing by rising index costs the same for
 * every step while the key does not change.
 */
PRINTSCOUT_API int32_t printscout_store_enum_value(PrintscoutStoreKey* key, uint32_t index,
                                                   char* name, uint32_t* nameSize,
                                                   uint32_t* type, void* data, uint32_t* size);

/* The name of the sub-key at index, as printscout_store_enum_value gives value names. */
PRINTSCOUT_API int32_t printscout_store_enum_key(PrintscoutStoreKey* key, uint32_t index,
                                                 char* name, uint32_t* nameSize);

/* Closes a key; null and the handles already closed give PRINTSCOUT_STORE_INVALID_HANDLE. */
PRINTSCOUT_API int32_t printscout_store_close_key(PrintscoutStoreKey* key);

#ifdef __cplusplus
}
#endif

#endif /* PRINTSCOUT_STORE_H_ */
