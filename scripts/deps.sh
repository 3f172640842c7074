#!/bin/sh
# Installs every Debian package the build, the tests and the interop peers need.
# Idempotent: does nothing when all are present. Runs as root or through sudo.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config git python3 clang clang-format libclang-rt-14-dev
qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-multimedia-dev
qt6-httpserver-dev qt6-websockets-dev libqt6sql6-sqlite qt6-qpa-plugins libqt6opengl6-dev
qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
qml6-module-qtmultimedia qml6-module-qttest qml6-module-qtqml
qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavformat-dev
libgtest-dev libgmock-dev libbenchmark-dev
librtmp-dev rtmpdump ffmpeg nginx libnginx-mod-rtmp
fonts-dejavu-core libicu-dev geoip-database libgeoip-dev openssl
desktop-file-utils appstream lintian dpkg-dev qt6-tools-dev qt6-l10n-tools
dbus-daemon
libspeexdsp-dev espeak-ng
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
