#!/bin/sh
# `printscout dialog` on the Qt front end (offscreen), worked by the Qt test driver
# (preloaded): Cancel and the close box end with status 1 and print nothing. Without a
# display, or on a platform that shows no window and without a driver's script, it ends at
# once with status 2 and one line saying what works instead; so do a caller code that may not
# open the dialog, another discovery dialog already open and a store file that cannot be used
# (random bytes, a FIFO: nothing chosen could be saved). Runs in a scratch home that it
# removes.
# Usage: dialog_cli_test.sh PRINTSCOUT QT_SCRIPT_DRIVER
set -u
printscout=$1
driver=$2
root=$(mktemp -d /tmp/printscout-cli-dialog-XXXXXX) || exit 1
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT INT TERM
mkdir -m 700 "$root/home" "$root/runtime"
export HOME="$root/home" PRINTSCOUT_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime"
export QT_QPA_PLATFORM=offscreen
failures=0

report() {  # ok description... (status and output of the last run in $got and $root/out)
  if [ "$1" = ok ]; then
    shift
    echo "ok: $*"
  else
    shift
    echo "FAILED: $* (status $got)"; cat "$root/out"
    failures=$((failures + 1))
  fi
}

expect() {  # expected-status description script args...
  want=$1 what=$2
  PRINTSCOUT_QT_SCRIPT=$3
  export PRINTSCOUT_QT_SCRIPT
  shift 3
  LD_PRELOAD=$driver timeout 60 "$printscout" dialog "$@" >"$root/out" 2>"$root/err"
  got=$?
  if [ "$got" -eq "$want" ] && [ ! -s "$root/out" ] && ! grep -q "step" "$root/err"; then
    report ok "$what"
  else
    cat "$root/err" >>"$root/out"
    report failed "$what, wanted $want and no output"
  fi
}

refused() {  # description pattern [VARIABLE=value...] -- args...
  what=$1 pattern=$2
  shift 2
  env -u PRINTSCOUT_QT_SCRIPT "$@" >"$root/out" 2>&1
  got=$?
  if [ "$got" -eq 2 ] && [ "$(wc -l <"$root/out")" -eq 1 ] && grep -q "$pattern" "$root/out"; then
    report ok "$what"
  else
    report failed "$what, wanted 2 and one line naming $pattern"
  fi
}

expect 1 "Cancel" "dialog 15010; disabled 1; click 2" --caller 5
expect 1 "the close box" "dialog 15010; closebox" --caller 142 --show-snmp-settings --json

refused "no display at all" DISPLAY \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$printscout" dialog
refused "the offscreen platform without a script" DISPLAY \
  env QT_QPA_PLATFORM=offscreen timeout 30 "$printscout" dialog
refused "a caller code that may not open the dialog" "caller code 141" \
  timeout 30 "$printscout" dialog --caller 141

# A store file that is no store: refused before the dialog opens (were it not, the script's OK
# would end the dialog with status 0 and nothing saved).
mkdir -m 700 "$root/badstore"
printf 'random bytes \001\002\377' >"$root/badstore/registry.sqlite3"
refused "a store file that is no store" "not a printscout store" \
  env PRINTSCOUT_HOME="$root/badstore" PRINTSCOUT_QT_SCRIPT="dialog 15010; click 1" \
  LD_PRELOAD="$driver" timeout 30 "$printscout" dialog
rm "$root/badstore/registry.sqlite3"
mkfifo "$root/badstore/registry.sqlite3"
refused "a FIFO for the store file" "not a regular file" \
  env PRINTSCOUT_HOME="$root/badstore" PRINTSCOUT_QT_SCRIPT="dialog 15010; click 1" \
  LD_PRELOAD="$driver" timeout 30 "$printscout" dialog

# Another dialog holds the single-instance name while it is open (its screenshot says it is
# up): a second command is refused at once.
PRINTSCOUT_QT_SCRIPT="dialog 15010; screenshot $root/up.png; wait 20000; click 2" \
  LD_PRELOAD=$driver "$printscout" dialog >/dev/null 2>&1 &
holder=$!
tries=0
until [ -s "$root/up.png" ] || [ "$tries" -ge 300 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
refused "another discovery dialog is open" "another discovery dialog" \
  env PRINTSCOUT_QT_SCRIPT="dialog 15010; click 2" LD_PRELOAD="$driver" \
  timeout 30 "$printscout" dialog
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
holder=
exit "$failures"
