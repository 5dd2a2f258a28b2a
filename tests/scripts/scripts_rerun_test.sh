#!/bin/sh
# scripts/demo and scripts/test as an ordinary user: with sudo on the PATH they run again
# through it with their own path and arguments (a stand-in sudo records the call); without it
# they end at once with status 1 and one line saying to run them as root. The scripts run as
# copies in a scratch folder (removed afterwards), so a script that went on could touch
# nothing of the tree. As root the user is nobody.
# Usage: scripts_rerun_test.sh SOURCE_DIR
set -u
source_dir=$1
root=$(mktemp -d /tmp/printscout-scripts-XXXXXX) || exit 1
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/repo/scripts" "$root/with-sudo" "$root/without-sudo" "$root/records"
cp "$source_dir/scripts/demo" "$source_dir/scripts/test" "$root/repo/scripts/"
cat >"$root/with-sudo/sudo" <<'SUDO'
#!/bin/sh
printf '%s\n' "$@" >"$RECORD"
SUDO
# Only what the scripts need before they would call sudo: no sudo anywhere on this PATH.
for tool in bash id readlink dirname; do ln -s "$(command -v "$tool")" "$root/without-sudo/$tool"; done
chmod -R a+rX "$root"
chmod 0777 "$root/records"
chmod 0755 "$root/with-sudo/sudo"

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for script in demo test; do
  path="$root/repo/scripts/$script"
  record="$root/records/$script"
  as_user env -i PATH="$root/with-sudo:/usr/bin:/bin" RECORD="$record" \
    "$path" first "two words" >"$root/out" 2>&1
  status=$?
  expected=$(printf '%s\n' -- "$path" first "two words")
  if [ "$status" -eq 0 ] && [ -f "$record" ] && [ "$(cat "$record")" = "$expected" ]; then
    echo "ok: $script runs again through sudo"
  else
    fail "$script with sudo (status $status)"; cat "$root/out"; cat "$record" 2>/dev/null
  fi

  rm -f "$record"
  as_user env -i PATH="$root/without-sudo" RECORD="$record" "$path" >"$root/out" 2>&1
  status=$?
  if [ "$status" -eq 1 ] && [ "$(wc -l <"$root/out")" -eq 1 ] && grep -q "as root" "$root/out" &&
    [ ! -e "$record" ]; then
    echo "ok: $script without sudo says to run it as root"
  else
    fail "$script without sudo (status $status)"; cat "$root/out"
  fi
done
exit "$failures"
