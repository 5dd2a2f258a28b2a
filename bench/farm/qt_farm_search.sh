#!/bin/sh
# The discovery dialog on the Qt front end (offscreen) searching a farm of 1,000 Cedar
# printers: a lab of its own (PREFIX, default "psfq"), the plain C program of the Qt lab test
# (DoNetworkDiscovery for caller 31) in the lab's client namespace, and the Qt test driver
# pressing Start Discovery, taking screenshots during the search and after it, then Cancel.
# The driver's "wait" counts ticks of the dialog's own event loop (30 ms each), so the time
# between the two screenshots during the search, against the 20 ticks (600 ms) scripted
# between them, shows how long the event loop was held while the rows came in.
#
# Usage (root): bench/farm/qt_farm_search.sh BUILD-DIR SCREENSHOT-DIR [PREFIX] [PRINTERS]
# Writes farm_searching_1.png, farm_searching_2.png and farm_found.png into SCREENSHOT-DIR.
set -u
build=$1 shots=$2 prefix=${3:-psfq} printers=${4:-1000}
here=$(cd "$(dirname "$0")" && pwd)
lab="$here/../../lab/lab"
program="$build/tests/qt_discovery/discovery_search_qt_test"
[ "$(id -u)" -eq 0 ] || { echo "qt_farm_search: needs root (the lab)" >&2; exit 2; }
[ -x "$program" ] || { echo "qt_farm_search: build $program first" >&2; exit 2; }
root=$(mktemp -d /tmp/printscout-qt-farm-XXXXXX) || exit 1
cleanup() { "$lab" down "$prefix" >/dev/null 2>&1; rm -rf "$root"; }
trap cleanup EXIT INT TERM
mkdir -m 700 "$root/home" "$root/runtime"
mkdir -p "$shots"
rm -f "$shots/farm_searching_1.png" "$shots/farm_searching_2.png" "$shots/farm_found.png"
printf 'client subnet=farm\nfarm %s cedar-snmpd spread=100\n' "$printers" |
  "$lab" up "$prefix" - --owner $$ --quiet || exit 1

export HOME="$root/home" PRINTSCOUT_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export QT_QPA_PLATFORM=offscreen PRINTSCOUT_MODULE_PATH="$build/lib"
PRINTSCOUT_QT_SCRIPT="dialog 15010; click 301; wait 900
screenshot $shots/farm_searching_1.png; wait 600
screenshot $shots/farm_searching_2.png
untilenabled 2
screenshot $shots/farm_found.png; click 2"
export PRINTSCOUT_QT_SCRIPT
start=$(date +%s.%N)
timeout 120 "$lab" exec "$prefix" "$program" 31
status=$?
mtime() { stat -c %.9Y "$1" 2>/dev/null || echo 0; }
one=$(mtime "$shots/farm_searching_1.png") two=$(mtime "$shots/farm_searching_2.png")
found=$(mtime "$shots/farm_found.png")
awk -v s="$start" -v a="$one" -v b="$two" -v f="$found" -v n="$printers" 'BEGIN {
  if (a == 0 || b == 0 || f == 0) { print "qt_farm_search: a screenshot is missing"; exit 1 }
  printf "farm of %d: first screenshot %.2f s after the start, the second %.3f s later " \
         "(600 ms scripted: the event loop held %.0f ms at most over 20 ticks), search ended " \
         "(Cancel enabled) %.2f s after the start\n", n, a - s, b - a, (b - a - 0.6) * 1000, f - s
}' || status=1
exit $status
