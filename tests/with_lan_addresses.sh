#!/bin/sh
# Runs a command in a fresh network namespace of its own whose only links are loopback and a
# veth pair that leads nowhere, carrying two LAN-like addresses: the Receive screen then has
# addresses to show and to choose between, and nothing can leave the machine.
#   with_lan_addresses.sh CMD [ARG...]
set -eu
[ $# -ge 1 ] || { echo "usage: with_lan_addresses.sh CMD [ARG...]" >&2; exit 2; }
exec unshare --map-root-user --net -- sh -c '
    ip link set lo up &&
    ip link add wlan0 type veth peer name eth0 &&
    ip addr add 192.168.1.23/24 dev wlan0 &&
    ip addr add 10.0.0.7/24 dev eth0 &&
    ip link set wlan0 up && ip link set eth0 up &&
    exec "$@"' with-lan-addresses "$@"
