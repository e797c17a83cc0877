#!/usr/bin/env bash
# Builds the Debian package (build-deb/skimlane_*.deb) with Debian's hardening flags, then
# checks it with lintian and the menu entry and AppStream file with their validators.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh dpkg-dev lintian desktop-file-utils appstream

export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
# Only the two programs go into the package: installing must not build the tests.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-deb --parallel --target skimlane skimlane-cli
rm -f build-deb/skimlane_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
deb=$(echo build-deb/skimlane_*.deb)

desktop-file-validate packaging/linux/skimlane.desktop packaging/linux/skimlane-send.desktop
appstreamcli validate --no-net packaging/linux/io.github.skimlane.Skimlane.metainfo.xml >/dev/null
lintian --fail-on error "$deb"
echo "$deb"
