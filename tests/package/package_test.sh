#!/bin/bash
# Builds the Debian packages of this build, checks them and their metadata with Debian's
# validators, unpacks them into a scratch root with dpkg, and starts the installed server and the
# installed client (offscreen, in French) against it.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD="$1"
SRC="$2"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/brivo-package.XXXXXX")"
SERVER_PID=""
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

echo "== desktop entry and AppStream metadata"
desktop-file-validate "$SRC/packaging/org.brivo.Brivo.desktop"
appstreamcli validate --no-net "$SRC/packaging/org.brivo.Brivo.metainfo.xml"

echo "== packages"
cpack -G DEB -B "$WORK/pkg" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log"; fail "cpack"; }
debs=("$WORK"/pkg/*.deb)
[ "${#debs[@]}" -eq 3 ] || fail "expected three packages, got: ${debs[*]}"
for name in brivo brivo-server brivo-tools; do
    compgen -G "$WORK/pkg/${name}_*.deb" >/dev/null || fail "no package $name"
done
echo "== lintian"
lintian --tag-display-limit 0 "${debs[@]}" >"$WORK/lintian.log" 2>&1 || true
sed -i '/running with root privileges/d' "$WORK/lintian.log"
cat "$WORK/lintian.log"
if grep -q '^E: ' "$WORK/lintian.log"; then
    fail "lintian reports errors"
fi
dpkg-deb -f "$WORK/pkg/brivo-server_"*.deb Depends | grep -q libqt6core6 || fail "brivo-server has no library dependencies"

echo "== unpacked into a scratch root with dpkg"
ROOT="$WORK/root"
mkdir -p "$ROOT/var/lib/dpkg/updates" "$ROOT/var/lib/dpkg/info"
touch "$ROOT/var/lib/dpkg/status"
# Unpacking runs no maintainer script: the service user is not created on this machine.
dpkg --root="$ROOT" --force-not-root --force-depends --unpack "${debs[@]}" >"$WORK/dpkg.log" 2>&1 ||
    { cat "$WORK/dpkg.log"; fail "dpkg --unpack"; }
for f in usr/bin/brivo usr/bin/brivo-server usr/bin/brivo-rtmp usr/bin/brivo-bot \
    usr/share/applications/org.brivo.Brivo.desktop usr/share/metainfo/org.brivo.Brivo.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.brivo.Brivo.svg usr/share/icons/hicolor/48x48/apps/org.brivo.Brivo.png \
    usr/share/man/man1/brivo-server.1.gz lib/systemd/system/brivo-server.service \
    usr/share/brivo/assets/skins/dark.json; do
    [ -e "$ROOT/$f" ] || fail "the packages do not install $f"
done
# A conffile waits beside its place until the package is configured.
compgen -G "$ROOT/etc/brivo/brivo-server.conf*" >/dev/null || fail "the packages do not install /etc/brivo/brivo-server.conf"
grep -q '^User=brivo$' "$ROOT/lib/systemd/system/brivo-server.service" || fail "the service does not run as brivo"
grep -q -- '--data /var/lib/brivo' "$ROOT/lib/systemd/system/brivo-server.service" || fail "the service's data folder"

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
RTMP_PORT="$(free_port)"
HTTP_PORT="$(free_port)"

echo "== the installed server"
# No assets option: the installed server finds its own under /usr/share/brivo.
"$ROOT/usr/bin/brivo-server" --data "$WORK/data" --rtmp "127.0.0.1:$RTMP_PORT" --http "127.0.0.1:$HTTP_PORT" \
    --demo >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 1 100); do
    grep -q "^brivo-server: rtmp://" "$WORK/server.log" && break
    kill -0 "$SERVER_PID" 2>/dev/null || { cat "$WORK/server.log"; fail "the installed server stopped"; }
    sleep 0.1
done
grep -q "^brivo-server: rtmp://" "$WORK/server.log" || { cat "$WORK/server.log"; fail "the installed server does not start"; }
python3 - "$HTTP_PORT" "$ROOT/usr/share/brivo/assets/images/banner.png" <<'PY' || fail "the installed server does not serve its assets"
import sys, urllib.request
body = urllib.request.urlopen("http://127.0.0.1:%s/server/images/banner.png" % sys.argv[1], timeout=10).read()
assert body == open(sys.argv[2], "rb").read(), "served banner differs from the installed one"
PY

echo "== the installed client, offscreen, in French"
cat >"$WORK/config.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<config version="1">
    <server address="http://127.0.0.1:$HTTP_PORT/server"/>
    <red5 address="rtmp://127.0.0.1:$RTMP_PORT/brivo"/>
</config>
XML
set +e
HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK" QT_QPA_PLATFORM=offscreen \
    LANG=fr_FR.UTF-8 LANGUAGE=fr QT_LOGGING_RULES="brivo.*=true" \
    timeout 8 "$ROOT/usr/bin/brivo" --config "$WORK/config.xml" >"$WORK/client.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 124 ] || { cat "$WORK/client.log"; fail "the installed client exited ($rc) before it was stopped"; }
grep -q 'connected to "rtmp://127.0.0.1:'"$RTMP_PORT"'/brivo"' "$WORK/client.log" ||
    { cat "$WORK/client.log"; fail "the installed client did not connect to the installed server"; }
grep -q 'screens in "fr"' "$WORK/client.log" || { cat "$WORK/client.log"; fail "the installed client did not start in the system's language"; }
if grep -E 'qrc:|QQmlApplicationEngine failed' "$WORK/client.log"; then
    fail "the installed client's screens report errors"
fi
echo "packages install and run"
