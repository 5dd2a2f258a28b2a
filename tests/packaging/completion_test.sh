#!/usr/bin/env bash
# The bash completion against the tool: what a TAB offers after a few command lines.
# usage: completion_test.sh TOOL COMPLETION_FILE
set -euo pipefail
tool=$1
# shellcheck source=/dev/null
source "$2"
status=0

# expect "WORDS..." "EXPECTED COMPLETIONS": the last word is the one being completed.
expect() {
  local -a words
  read -ra words <<<"$1"
  [[ $1 == *" " ]] && words+=("")
  COMP_WORDS=("$tool" "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _printscout
  if [ "${COMPREPLY[*]}" != "$2" ]; then
    echo "FAIL: printscout $1<TAB> offered '${COMPREPLY[*]}', expected '$2'"
    status=1
  fi
}

expect "d" "dialog discover"
expect "r" "reg"
expect "reg " "query set delete export"
expect "reg set --" "--help --sz --dword"
expect "reg query Software --" "--help"
expect "discover --j" "--json"
expect "--v" "--version"
expect "get 198.51.100.11 --snmp " "1 3"
expect "search --snmp " "1 3 13"
expect "search --ip" "--ipv4-range --ipv6-range"
expect "get 198.51.100.11 --priv " "none DES AES"
expect "get --auth " "MD5 SHA"
expect "broadcast --ip" "--ipv4 --ipv6 --ipx"
expect "snmp-settings --a" "--allow-combined"
expect "dialog --" "--help --caller --show-snmp-settings --json --add-queue"
expect "add-queue --" "--help --name --server"
expect "add" "add-queue"
[ "$status" = 0 ] && echo "completion ok"
exit "$status"
