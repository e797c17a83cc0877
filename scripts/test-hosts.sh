#!/usr/bin/env bash
# Test hosts on a private switch, for trying Skimlane between "devices" without ever touching
# a real network: host I is a network namespace whose eth0 has 10.213.7.I/24, plugged into a
# bridge that lives in a namespace of its own. Broadcasts reach every test host and nothing
# else. Root only (network namespaces, veth pairs, a bridge).
#   test-hosts.sh up N                  make hosts 1..N (N from 1 to 50)
#   test-hosts.sh exec I [--name NAME] CMD [ARG...]
#                                       run CMD on host I, whose host name is NAME (default hostI)
#   test-hosts.sh down                  remove every test host
# TEST_HOSTS_PREFIX names the namespaces (default skimlane-th), so that runs can stay apart.
set -euo pipefail

prefix=${TEST_HOSTS_PREFIX:-skimlane-th}
subnet=10.213.7.

usage() {
    { echo usage:; sed -n '6,9s/^#//p' "$0"; } >&2
    exit 2
}
fail() {
    echo "test-hosts: $*" >&2
    exit 1
}
hosts() { ip netns list | awk -v p="$prefix-" 'index($1, p) == 1 { print $1 }'; }

[ $# -ge 1 ] || usage
[ "$(id -u)" -eq 0 ] || fail "needs root (network namespaces, veth pairs, a bridge)"

case "$1" in
up)
    [ $# -eq 2 ] && [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 50 ] || usage
    [ -z "$(hosts)" ] || fail "test hosts are already up; 'down' first"
    # Half-built hosts are removed again.
    trap '"$0" down' ERR
    switch=$prefix-switch
    ip netns add "$switch"
    ip -n "$switch" link add br0 type bridge
    ip -n "$switch" link set br0 up
    for host in $(seq 1 "$2"); do
        namespace=$prefix-$host
        ip netns add "$namespace"
        ip -n "$namespace" link set lo up
        ip -n "$switch" link add "p$host" type veth peer name eth0 netns "$namespace"
        ip -n "$switch" link set "p$host" master br0 up
        ip -n "$namespace" addr add "$subnet$host/24" dev eth0
        ip -n "$namespace" link set eth0 up
        ip -n "$namespace" route add default dev eth0
        echo "host $host: $subnet$host"
    done
    ;;
exec)
    [ $# -ge 3 ] && [[ "$2" =~ ^[0-9]+$ ]] || usage
    namespace=$prefix-$2
    shift 2
    name=host${namespace##*-}
    if [ "$1" = --name ]; then
        [ $# -ge 3 ] || usage
        name=$2
        shift 2
    fi
    ip netns list | grep -qx "$namespace\( .*\)\?" || fail "no test host ${namespace##*-}; 'up' first"
    # A host name of its own, written through /proc: the hostname tool refuses names with spaces.
    exec ip netns exec "$namespace" unshare --uts -- \
        sh -c 'printf %s "$0" > /proc/sys/kernel/hostname && exec "$@"' "$name" "$@"
    ;;
down)
    [ $# -eq 1 ] || usage
    for namespace in $(hosts); do
        ip netns delete "$namespace"
    done
    ;;
*)
    usage
    ;;
esac
