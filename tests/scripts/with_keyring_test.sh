#!/usr/bin/env bash
# The private-keyring wrapper: runs the command with a working keyring and ends the daemon afterwards;
# stops with an error, without running the command, when the daemon does not come up.
set -uo pipefail
wrapper="$1"
# The wrapper is tried as a fresh run would start it, outside any keyring session of the caller.
unset ZARN_PRIVATE_KEYRING ZARN_KEYRING_READY ZARN_KEYRING_PID DBUS_SESSION_BUS_ADDRESS
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# 1. A working daemon: the command runs, and the daemon is gone afterwards.
"$wrapper" bash -c 'echo "$ZARN_KEYRING_PID" > "$0"; [[ "$ZARN_KEYRING_READY" == 1 ]]' "$scratch/pid" \
  || { echo "FAIL: the command did not run with a ready keyring"; exit 1; }
pid="$(cat "$scratch/pid")"
[[ -n "$pid" ]] || { echo "FAIL: no daemon id"; exit 1; }
sleep 0.2
if kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: keyring daemon $pid still runs"
  kill "$pid"
  exit 1
fi

# 2. A daemon that does not start: an error, and the command never runs.
mkdir "$scratch/bin"
printf '#!/bin/sh\nexit 3\n' > "$scratch/bin/gnome-keyring-daemon"
chmod +x "$scratch/bin/gnome-keyring-daemon"
if PATH="$scratch/bin:$PATH" "$wrapper" touch "$scratch/ran" 2>/dev/null; then
  echo "FAIL: the wrapper succeeded without a keyring"
  exit 1
fi
[[ ! -e "$scratch/ran" ]] || { echo "FAIL: the command ran without a keyring"; exit 1; }
echo "ok"
