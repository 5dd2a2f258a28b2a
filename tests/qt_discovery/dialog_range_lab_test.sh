#!/bin/sh
# The discovery dialog on the Qt front end (offscreen) searching a range behind the lab's router
# (ranges.lab), from a plain C program inside the lab's client namespace: "&Advanced...",
# "Specify a range" with 203.0.113.1 to 203.0.113.254, IPv4 only, OK, Start Discovery; the list
# shows the printers of caller 31's families there (Cedar at .11 to .13, Elm at .15; the Hazel
# printer at .14 is not caller 31's), by their IPv4 addresses (screenshot
# discovery_remote_range.png). Run by the lab fixture (root; without a lab it skips).
# Usage: dialog_range_lab_test.sh PROGRAM SCREENSHOT-DIR
set -u
program=$1 shots=$2
if [ "$(id -u)" -ne 0 ] || [ -z "${PRINTSCOUT_LAB:-}" ]; then
  echo "needs the lab (root): skipped"
  exit 77
fi
root=$(mktemp -d /tmp/printscout-dialog-range-XXXXXX) || exit 1
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -m 700 "$root/home" "$root/runtime"
export HOME="$root/home" PRINTSCOUT_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$shots"
rm -f "$shots/discovery_remote_range.png"
PRINTSCOUT_QT_SCRIPT="dialog 15010; click 3; dialog 15011; click 311
click 3006; ipaddress 316 203.0.113.1; ipaddress 320 203.0.113.254
click 1; dialog 15010; click 301; untilenabled 2
column 1022 1 203.0.113.11, 203.0.113.12, 203.0.113.13, 203.0.113.15
screenshot $shots/discovery_remote_range.png; click 2"
export PRINTSCOUT_QT_SCRIPT
if ! timeout 120 "$PRINTSCOUT_LAB_SCRIPT" exec "$PRINTSCOUT_LAB" "$program" 31; then
  echo "FAILED: the search of the range behind the router did not list its printers"
  exit 1
fi
echo "ok: the range behind the router lists its printers"
