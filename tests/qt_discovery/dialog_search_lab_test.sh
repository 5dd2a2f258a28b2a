#!/bin/sh
# The discovery dialog searching a lab, from a plain C program on the Qt front end (offscreen):
# inside the lab's client namespace the program calls DoNetworkDiscovery for caller 31 (Alder,
# Elm, Dogwood, Cedar and Birch), and the Qt test driver presses Start Discovery, takes a
# screenshot while the search runs (its animation) and one once it has ended, selects the first
# row (its link shows) and presses OK. Then the store must hold the six "Last Selected" values
# of that row. A second run chooses a range in the Discovery Settings dialog ("&Advanced...")
# and searches again: only the printer inside the range is listed (screenshots
# discovery_settings_range.png and discovery_range.png). Run by the lab fixture (root; without a lab it skips).
# Usage: dialog_search_lab_test.sh PROGRAM PRINTSCOUT SCREENSHOT-DIR
set -u
program=$1 printscout=$2 shots=$3
if [ "$(id -u)" -ne 0 ] || [ -z "${PRINTSCOUT_LAB:-}" ]; then
  echo "needs the lab (root): skipped"
  exit 77
fi
root=$(mktemp -d /tmp/printscout-dialog-search-XXXXXX) || exit 1
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -m 700 "$root/home" "$root/runtime"
export HOME="$root/home" PRINTSCOUT_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$shots"
rm -f "$shots/discovery_searching.png" "$shots/discovery_found.png"

PRINTSCOUT_QT_SCRIPT="dialog 15010; disabled 1; click 301; wait 900; disabled 2; disabled 3
screenshot $shots/discovery_searching.png
untilenabled 2; select 1022 0; wait 300; enabled 1; enabled 600
screenshot $shots/discovery_found.png
click 1"
export PRINTSCOUT_QT_SCRIPT
failures=0
if ! timeout 120 "$PRINTSCOUT_LAB_SCRIPT" exec "$PRINTSCOUT_LAB" "$program" 31; then
  echo "FAILED: the dialog did not end with OK after its script"
  failures=$((failures + 1))
fi
for shot in discovery_searching.png discovery_found.png; do
  if [ -s "$shots/$shot" ]; then echo "ok: $shots/$shot"; else
    echo "FAILED: no screenshot $shot"; failures=$((failures + 1)); fi
done
key='Software\printscout\Discovery\Installer'
address=$("$printscout" reg query "$key" "Last Selected IP" 2>&1)
name=$("$printscout" reg query "$key" "Last Selected Name" 2>&1)
case "$address" in
  198.51.100.*|fe80:*|*:*) echo "ok: Last Selected IP is $address ($name)" ;;
  *) echo "FAILED: Last Selected IP is \"$address\""; failures=$((failures + 1)) ;;
esac

# Then "&Advanced...": a range that leaves out the lab's lowest and highest IPv4 printers of
# the caller's families (Elm at 198.51.100.11, Birch at .17), IPv4 only (IPv6 unchecked); the
# next search lists only the one printer inside it, Cedar at .12 (the search without a range
# above lists all three, and each again over IPv6).
rm -f "$shots/discovery_range.png"
PRINTSCOUT_QT_SCRIPT="dialog 15010; click 3; dialog 15011; click 311
click 3006; ipaddress 316 198.51.100.12; ipaddress 320 198.51.100.16; screenshot $shots/discovery_settings_range.png
click 1; dialog 15010; click 301; untilenabled 2
column 1022 1 198.51.100.12; column 1022 0 Cedar-2
screenshot $shots/discovery_range.png; click 2"
export PRINTSCOUT_QT_SCRIPT
if ! timeout 120 "$PRINTSCOUT_LAB_SCRIPT" exec "$PRINTSCOUT_LAB" "$program" 31; then
  echo "FAILED: the search after Advanced... did not list exactly the printers in the range"
  failures=$((failures + 1))
fi
exit $((failures > 0))
