#!/usr/bin/env bash
# Installs those of the Debian packages named that are missing (the list is refreshed first,
# only when something is to be installed). Prints "<caller>: installing ..." when it does.
# Usage: scripts/apt-install.sh CALLER [--no-install-recommends] PACKAGE...
set -euo pipefail
caller=$1
shift
options=()
if [ "${1:-}" = --no-install-recommends ]; then
  options+=("$1")
  shift
fi
missing=()
for p in $(printf '%s\n' "$@" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0
echo "$caller: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
