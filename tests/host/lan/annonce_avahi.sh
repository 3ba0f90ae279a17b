#!/usr/bin/env bash
# The hub's mDNS announcement as a real browser sees it. Runs in its own
# network, mount and host-name namespaces: a veth pair carries the multicast
# between two ends that both live in that namespace, so nothing leaves the
# machine, and private D-Bus and Avahi daemons are started there.
# Exit 77 (skipped) with the reason when that cannot be set up.
set -u
programme="$1"  # fieldleaf, run with --headless
skip() { echo "SKIP: $*"; exit 77; }

if [ -z "${FIELDLEAF_ANNONCE_ISOLE:-}" ]; then
  [ "$(id -u)" = 0 ] || skip "needs root to start its own D-Bus and Avahi daemons"
  for c in unshare ip dbus-daemon avahi-daemon avahi-browse curl; do
    command -v "$c" >/dev/null || skip "$c is not installed"
  done
  unshare --net --mount --uts --fork true 2>/dev/null || skip "cannot create namespaces here"
  exec unshare --net --mount --uts --fork env FIELDLEAF_ANNONCE_ISOLE=1 bash "$0" "$@"
fi

set -e
travail=$(mktemp -d)
hubpid=""
fin() {
  [ -n "$hubpid" ] && kill "$hubpid" 2>/dev/null || true
  [ -f /run/avahi-daemon/pid ] && kill "$(cat /run/avahi-daemon/pid)" 2>/dev/null || true
  [ -f /run/dbus/pid ] && kill "$(cat /run/dbus/pid)" 2>/dev/null || true
  rm -rf "$travail"
}
trap fin EXIT

echo POSTE_02 > /proc/sys/kernel/hostname
ip link set lo up
ip link add fl0 type veth peer name fl1 || skip "no veth interfaces"
ip link set fl0 up && ip link set fl1 up
ip addr add 127.0.1.1/32 dev fl0
sysctl -qw net.ipv4.conf.all.route_localnet=1 net.ipv4.conf.fl0.route_localnet=1
# A virtual adapter the service must not be announced on.
ip link add docker9 type bridge && ip link set docker9 up && ip addr add 127.0.2.1/32 dev docker9

mkdir -p /run/dbus /run/avahi-daemon
mount -t tmpfs none /run/dbus
mount -t tmpfs none /run/avahi-daemon
dbus-daemon --system --fork || skip "dbus-daemon does not start"
cat > "$travail/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=fl0,fl2,docker9
enable-dbus=yes
[publish]
publish-hinfo=no
publish-workstation=no
CONF
demarrerAvahi() {
  avahi-daemon -f "$travail/avahi.conf" --no-drop-root --no-chroot --no-rlimits -D || return 1
  for _ in $(seq 50); do avahi-daemon -c 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
demarrerAvahi || skip "avahi-daemon does not start"

"$programme" --headless --data "$travail/donnees" --port 0 >"$travail/sortie" 2>"$travail/erreurs" &
hubpid=$!
for _ in $(seq 100); do grep -q '^port ' "$travail/sortie" 2>/dev/null && break; sleep 0.1; done
port=$(awk '/^port /{print $2}' "$travail/sortie")
# Its output is a file, not a terminal: the code comes from the command.
code=$("$programme" --data "$travail/donnees" code)
[ -n "$port" ] || { echo "FAIL: the hub did not start"; cat "$travail/erreurs"; exit 1; }
appareil=$(curl -s -X POST "http://127.0.0.1:$port/synchro" \
  -d "{\"type\":\"resume\",\"code\":\"$code\",\"version\":2}" \
  | sed -n 's/.*"appareil":"\([^"]*\)".*/\1/p')
[ -n "$appareil" ] || { echo "FAIL: no device id from the hub"; exit 1; }

vu=""
for _ in $(seq 30); do
  vu=$(avahi-browse -rpt _fieldleaf._tcp 2>/dev/null | grep '^=' || true)
  [ -n "$vu" ] && break
  sleep 0.3
done
echo "avahi-browse: $vu"
cat "$travail/erreurs"
# avahi-browse lists TXT strings last to first; their wire order is checked below.
attendu="=;fl0;IPv4;POSTE_02;_fieldleaf._tcp;local;poste-02.local;127.0.1.1;$port;\"nom=POSTE_02\" \"id=$appareil\""
if [ "$vu" != "$attendu" ]; then
  echo "FAIL: expected exactly"
  echo "$attendu"
  exit 1
fi
# The TXT strings in wire order, straight from the responder.
if command -v python3 >/dev/null; then
  fil=$(python3 "$(dirname "$0")/txt_mdns.py" POSTE_02._fieldleaf._tcp.local 127.0.1.1 | paste -sd'|')
  if [ "$fil" != "id=$appareil|nom=POSTE_02" ]; then
    echo "FAIL: TXT on the wire: $fil"
    exit 1
  fi
  echo "TXT on the wire: $fil"
fi
echo "announcement seen as expected"

ligne() { # interface address: the resolved line avahi-browse prints for the hub there
  echo "=;$1;IPv4;POSTE_02;_fieldleaf._tcp;local;poste-02.local;$2;$port;\"nom=POSTE_02\" \"id=$appareil\""
}
# Waits at most 30 s for every line given to be browsable.
attendreLignes() {
  local limite=$((SECONDS + 30)) vus
  while [ "$SECONDS" -lt "$limite" ]; do
    vus=$(avahi-browse -rpt _fieldleaf._tcp 2>/dev/null || true)
    local manque=""
    for l in "$@"; do grep -qxF -- "$l" <<<"$vus" || manque=1; done
    [ -z "$manque" ] && return 0
    sleep 0.5
  done
  echo "avahi-browse: $vus"
  return 1
}

# A network joined after the hub started: announced on at the hub's next
# reading of the interfaces.
ip link add fl2 type veth peer name fl3
ip link set fl2 up && ip link set fl3 up
sysctl -qw net.ipv4.conf.fl2.route_localnet=1
ip addr add 127.0.3.1/32 dev fl2
if ! attendreLignes "$(ligne fl0 127.0.1.1)" "$(ligne fl2 127.0.3.1)"; then
  echo "FAIL: the service is not announced on the interface added after start"
  cat "$travail/erreurs"
  exit 1
fi
echo "announced on the interface added after start"

# The daemon restarts: the hub reports it, keeps serving and registers again.
avahi-daemon -k
for _ in $(seq 50); do avahi-daemon -c 2>/dev/null || break; sleep 0.1; done
demarrerAvahi || { echo "FAIL: avahi-daemon does not start again"; exit 1; }
if ! attendreLignes "$(ligne fl0 127.0.1.1)" "$(ligne fl2 127.0.3.1)"; then
  echo "FAIL: the service is not announced again after the daemon restarted"
  cat "$travail/erreurs"
  exit 1
fi
grep -q "^annonce mDNS impossible : " "$travail/erreurs" \
  || { echo "FAIL: the daemon going away was not reported"; exit 1; }
kill -0 "$hubpid" || { echo "FAIL: the hub ended"; exit 1; }
statut=$(curl -s -o /dev/null -w '%{http_code}' -X OPTIONS "http://127.0.0.1:$port/synchro")
[ "$statut" = 200 ] || { echo "FAIL: the hub does not answer after the restart ($statut)"; exit 1; }
cat "$travail/erreurs"
echo "announced again after the daemon restarted"
