#!/usr/bin/env bash
# The README's walk-through on test hosts, as a test: two receivers named alike and one other,
# discover on a fourth host hears all three, send --to the shared name is refused with both
# addresses, and an address from that list gets the file. Root only (skipped otherwise).
#   cli_on_test_hosts.sh SKIMLANE_CLI
set -euo pipefail
cli=$1
hosts="$(dirname "$0")/../scripts/test-hosts.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: test hosts need root"
    exit 77
fi
export TEST_HOSTS_PREFIX=skimlane-th$$
work=$(mktemp -d)
cleanup() {
    for host in 1 2 3; do
        ip netns pids "$TEST_HOSTS_PREFIX-$host" 2>/dev/null | xargs -r kill
    done
    "$hosts" down
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$hosts" up 4
for host in 1 2 3; do
    mkdir -p "$work/h$host"
done
HOME=$work/h1 "$hosts" exec 1 --name vm "$cli" receive --yes --json >"$work/r1" 2>&1 &
HOME=$work/h2 "$hosts" exec 2 --name VM "$cli" receive --yes --json >"$work/r2" 2>&1 &
HOME=$work/h3 "$hosts" exec 3 --name "studio pc" "$cli" receive --yes --json >"$work/r3" 2>&1 &
for host in 1 2 3; do
    for _ in $(seq 50); do
        grep -q serverStarted "$work/r$host" && break
        sleep 0.1
    done
done

HOME=$work "$hosts" exec 4 "$cli" discover --seconds 3 --json >"$work/found" 2>"$work/discover.err"
for device in '"address":"10.213.7.1","event":"found","name":"vm"' \
    '"address":"10.213.7.2","event":"found","name":"VM"' \
    '"address":"10.213.7.3","event":"found","name":"studio pc"'; do
    grep -qF "{$device}" "$work/found" || fail "discover did not report {$device}: $(cat "$work/found")"
done

echo "a file for vm" >"$work/note.txt"
status=0
HOME=$work "$hosts" exec 4 "$cli" send --to vm "$work/note.txt" >/dev/null 2>"$work/send.err" ||
    status=$?
[ "$status" -eq 2 ] || fail "send --to vm exited $status: $(cat "$work/send.err")"
grep -qE 'Several devices answer to the name "vm": 10\.213\.7\.[12], 10\.213\.7\.[12]\.' \
    "$work/send.err" || fail "no list of addresses: $(cat "$work/send.err")"
! grep -q connecting "$work/r1" "$work/r2" || fail "a receiver was contacted"

HOME=$work "$hosts" exec 4 "$cli" send --to 10.213.7.2 "$work/note.txt" >/dev/null 2>&1 ||
    fail "send --to 10.213.7.2 failed"
cmp "$work/note.txt" "$work/h2/Downloads/ShareFiles/note.txt" || fail "the file differs"
echo "PASS"
