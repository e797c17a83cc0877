#!/usr/bin/env bash
# Installs what building and testing Skimlane needs, plus any Debian packages named as arguments
# (only what is missing).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qcoro-qt6-dev
    # The record of received files: Qt SQL's SQLite driver
    libqt6sql6-sqlite
    libgl-dev qt6-qpa-plugins
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml-workerscript
    qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qt-labs-platform
    qml6-module-qttest qml6-module-qtquick-shapes libqrcodegencpp-dev zbar-tools
    # qmllint's view of QtQml's own types
    qml6-module-qtqml
    iproute2 util-linux socat
    # The window end to end: a display, the accessibility bus, real clicks
    xvfb xauth x11-utils dbus at-spi2-core python3-pyatspi xdotool imagemagick
    # Notifications read back from a real daemon; the desktop entries checked
    dunst libnotify-bin desktop-file-utils
    # A real tray (StatusNotifierItem watcher and host) for the tray icon's test
    haskell-gtk-sni-tray-utils
    # A screen reader following the window (its speech logged, not played)
    orca speech-dispatcher
    # A window manager with a work area, and X's own tools to read frames and states
    openbox x11-utils
    # The desktop's file chooser over the session bus
    xdg-desktop-portal xdg-desktop-portal-gtk
)
# The sanitizer pass (gcc's runtimes come with build-essential) and the fuzzers (clang's).
linux_packages=(clang libclang-rt-14-dev)
# Callers with needs of their own (packaging) name extra Debian packages.
packages+=("$@")

case "$(uname -s)" in
Linux)
    if ! command -v dpkg-query >/dev/null; then
        echo "setup: not a Debian system; install Qt 6.4+, QCoro 0.8+ (Qt 6), CMake and Ninja by hand." >&2
        exit 0
    fi
    missing=()
    for package in "${packages[@]}" "${linux_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && exit 0
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "setup: installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    ;;
Darwin)
    command -v brew >/dev/null || { echo "setup: install Homebrew first (https://brew.sh)" >&2; exit 1; }
    for formula in cmake ninja qt qcoro6; do
        brew list --formula "$formula" >/dev/null 2>&1 || brew install "$formula"
    done
    ;;
esac
