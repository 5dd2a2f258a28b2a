#!/bin/sh
# `printscout snmp-settings` on the Qt front end (offscreen), worked by the Qt test driver
# (preloaded) with the scripts below: OK ends with status 0 and writes the caller's record,
# Cancel and Escape with 1. Without a display, or on a platform that shows no window and
# without a driver's script, it ends at once with status 2 and one line saying what works
# instead. Runs in a scratch home that it removes.
# Usage: snmp_settings_cli_test.sh PRINTSCOUT QT_SCRIPT_DRIVER
set -u
printscout=$1
driver=$2
root=$(mktemp -d /tmp/printscout-cli-snmpsettings-XXXXXX) || exit 1
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -m 700 "$root/home" "$root/runtime"
export HOME="$root/home" PRINTSCOUT_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export QT_QPA_PLATFORM=offscreen
failures=0

expect() {  # expected-status description script args...
  want=$1 what=$2
  PRINTSCOUT_QT_SCRIPT=$3
  export PRINTSCOUT_QT_SCRIPT
  shift 3
  LD_PRELOAD=$driver "$printscout" snmp-settings "$@" >"$root/out" 2>&1
  got=$?
  if [ "$got" -eq "$want" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what (status $got, wanted $want)"; cat "$root/out"
    failures=$((failures + 1))
  fi
}

expect 0 "OK with version 1/2c" "dialog 3002; click 1" --caller 129
"$printscout" reg export >"$root/reg" 2>&1
if grep -q SNMPVersion "$root/reg"; then echo "ok: the record was written"; else
  echo "FAILED: no record"; cat "$root/reg"; failures=$((failures + 1)); fi
expect 1 "Cancel" "dialog 3002; click 3021; click 2" --caller 129 --allow-combined
expect 1 "Escape" "dialog 3002; key Escape" --caller 141
no_display() {  # description [VARIABLE=value...]
  what=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u PRINTSCOUT_QT_SCRIPT "$@" \
    timeout 30 "$printscout" snmp-settings --caller 5 >"$root/out" 2>&1
  got=$?
  if [ "$got" -eq 2 ] && [ "$(wc -l <"$root/out")" -eq 1 ] && grep -q "DISPLAY" "$root/out"; then
    echo "ok: $what"
  else
    echo "FAILED: $what (status $got, wanted 2 and one line naming what works)"; cat "$root/out"
    failures=$((failures + 1))
  fi
}
no_display "no display at all"
no_display "the offscreen platform without a script" QT_QPA_PLATFORM=offscreen
no_display "the minimal platform without a script" QT_QPA_PLATFORM=minimal:enable_fonts
exit "$failures"
