#!/usr/bin/env bash
# The Debian package in a fresh Debian root, as a new sysop's machine has it:
# installs the .deb into a root made by mmdebstrap, has systemd-analyze verify
# its units there (nothing at all may be said), runs the door server's unit as
# its ExecStart, User= and WorkingDirectory= say under systemd-socket-activate
# (the way systemd starts it per connection), calls in over rlogin to the title
# panel, removes the package (its user and directory stay) and purges it (they
# are gone).
#
#   package_in_fresh_root.sh BUILD_DIR
#
# The package is made by CPack from BUILD_DIR; the root's tarball is made once
# and kept in BUILD_DIR/fresh-root. Exits 77 (skipped) when it cannot run here:
# not root, or mmdebstrap missing or unable to make a root.
set -euo pipefail

BUILD="$1"
CACHE="$BUILD/fresh-root"
SUITE=bookworm
INCLUDE=systemd,adduser,libncursesw6,libsodium23,libstdc++6,man-db

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "making and entering a root needs root"
command -v mmdebstrap >/dev/null || skip "mmdebstrap is not installed (apt-get install mmdebstrap)"

mkdir -p "$CACHE"
TARBALL="$CACHE/$SUITE-$(dpkg --print-architecture)-${INCLUDE//,/-}.tar"
if [ ! -f "$TARBALL" ]; then
  PART="$CACHE/making-$$.tar"  # mmdebstrap tells the output's format by its name
  mmdebstrap --quiet --variant=minbase --include="$INCLUDE" --mode=root "$SUITE" "$PART" \
    > "$CACHE/mmdebstrap.log" 2>&1 || { rm -rf "$PART"; skip "mmdebstrap could not make a $SUITE root: $(tail -n 3 "$CACHE/mmdebstrap.log")"; }
  mv "$PART" "$TARBALL"
fi

WORK="$(mktemp -d /tmp/zorbella-root-XXXXXX)"
ROOT="$WORK/root"
SERVER=""
# The processes running in the root: the server and the doors it started.
in_root() {
  local link
  for link in /proc/[0-9]*/root; do
    [ "$(readlink "$link" 2>/dev/null)" = "$ROOT" ] && { link="${link#/proc/}"; echo "${link%/root}"; }
  done
  return 0
}
cleanup() {
  if [ -n "$SERVER" ]; then kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true; fi
  local pids
  for _ in $(seq 50); do
    pids="$(in_root)"
    [ -z "$pids" ] && break
    sleep 0.1
  done
  # shellcheck disable=SC2086
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir "$ROOT"
tar -xf "$TARBALL" -C "$ROOT"

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/packages" > "$WORK/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$WORK/cpack.log")"
DEB="$(ls "$WORK/packages"/zorbella_*.deb)"
cp "$DEB" "$ROOT/tmp/zorbella.deb"
chroot "$ROOT" dpkg -i /tmp/zorbella.deb > "$WORK/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$WORK/dpkg.log")"

UNITS=/usr/lib/systemd/system
SERVICE="$ROOT$UNITS/zorbella-rlogin@.service"
[ -f "$SERVICE" ] || fail "the package has no $UNITS/zorbella-rlogin@.service"
VERIFY="$(chroot "$ROOT" systemd-analyze verify "$UNITS/zorbella-rlogin.socket" "$UNITS/zorbella-rlogin@.service" 2>&1)" ||
  fail "systemd-analyze verify: $VERIFY"
[ -z "$VERIFY" ] || fail "systemd-analyze verify said: $VERIFY"
echo "systemd-analyze verify: nothing to say"

setting() { sed -n "s/^$1=//p" "$SERVICE" | tail -n 1; }
EXEC="$(setting ExecStart)"
USER_NAME="$(setting User)"
GROUP_NAME="$(setting Group)"
DIR="$(setting WorkingDirectory)"
[ -n "$EXEC" ] && [ -n "$USER_NAME" ] && [ -n "$DIR" ] || fail "the service lacks ExecStart=, User= or WorkingDirectory="
[ -x "$ROOT${EXEC%% *}" ] || fail "ExecStart names ${EXEC%% *}, which the package does not install"
[ -d "$ROOT$DIR" ] || fail "WorkingDirectory=$DIR was not made"
USER_ID="$(chroot "$ROOT" id -u "$USER_NAME")" || fail "no user $USER_NAME"
GROUP_ID="$(chroot "$ROOT" getent group "${GROUP_NAME:-$USER_NAME}" | cut -d: -f3)"
[ -n "$GROUP_ID" ] || fail "no group ${GROUP_NAME:-$USER_NAME}"

# A board as the sysop writes ZORHOST.CFG, one a caller without a secret may use.
printf 'NODEX - 30 Node X Online\n' > "$ROOT$DIR/ZORHOST.CFG"
chroot "$ROOT" chown "$USER_NAME:" "$DIR/ZORHOST.CFG"

PORT=$((20000 + RANDOM % 20000))
# shellcheck disable=SC2086  # ExecStart's words are the command and its arguments
chroot --userspec="$USER_ID:$GROUP_ID" "$ROOT" /usr/bin/env --chdir="$DIR" \
  /usr/bin/systemd-socket-activate --accept --inetd -l "127.0.0.1:$PORT" $EXEC \
  > "$WORK/server.out" 2> "$WORK/server.err" &
SERVER=$!
for _ in $(seq 100); do
  (exec 3<> "/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.1
done

# The rlogin handshake (RFC 1282): NUL, client user, server user, terminal/speed.
exec 3<> "/dev/tcp/127.0.0.1/$PORT" || fail "nothing listens on port $PORT: $(cat "$WORK/server.err")"
printf '\0guest\0[NODEX]Joe\0ansi/38400\0' >&3
timeout 20 cat <&3 > "$WORK/caller.out" &
READER=$!
for _ in $(seq 200); do
  grep -qa "Version 2.07" "$WORK/caller.out" && break
  sleep 0.1
done
exec 3>&-
kill "$READER" 2>/dev/null || true
wait "$READER" 2>/dev/null || true
grep -qa "Version 2.07" "$WORK/caller.out" ||
  fail "the caller saw no title panel: $(tr -c '[:print:]\n' '.' < "$WORK/caller.out" | head -c 400); server: $(cat "$WORK/server.err")"
echo "a caller over rlogin reached the title panel, the door running as $USER_NAME in $DIR"
kill "$SERVER" 2>/dev/null || true
wait "$SERVER" 2>/dev/null || true
SERVER=""

# Removing keeps the records and their user; purging takes both away.
chroot "$ROOT" dpkg --remove zorbella > "$WORK/remove.log" 2>&1 || fail "dpkg --remove: $(cat "$WORK/remove.log")"
[ -d "$ROOT$DIR" ] && [ -f "$ROOT$DIR/ZORHOST.CFG" ] || fail "removing (not purging) took $DIR away"
chroot "$ROOT" getent passwd "$USER_NAME" >/dev/null || fail "removing (not purging) took the user $USER_NAME away"
chroot "$ROOT" dpkg --purge zorbella > "$WORK/purge.log" 2>&1 || fail "dpkg --purge: $(cat "$WORK/purge.log")"
[ ! -e "$ROOT$DIR" ] || fail "purging left $DIR"
! chroot "$ROOT" getent passwd "$USER_NAME" >/dev/null || fail "purging left the user $USER_NAME"
! chroot "$ROOT" getent group "${GROUP_NAME:-$USER_NAME}" >/dev/null || fail "purging left the group"
echo "purged: no $DIR, no user $USER_NAME"
