#!/usr/bin/env bash
# CTest's browser test: builds the browser client with the cached Qt for
# WebAssembly, serves it from the stand-in and runs browser_e2e.js in headless
# Chromium. Without that Qt, Chromium or puppeteer-core it says plainly what
# is missing and exits 77, which CTest reports as skipped.
#
#   browser_e2e.sh SERVER_BINARY [SHOTS_DIR]
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SRC="$(cd "$HERE/../.." && pwd)"
SERVER_BIN="$1"
SHOTS="${2:-$PWD/browser_shots}"
CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/quelvarn"
QT="${QUELVARN_QT_WASM_CACHE:-$CACHE/qt-wasm-6.4.2}"
NODE_DIR="$CACHE/node"
PUPPETEER_VERSION=26.3.0
CHROMIUM="${QUELVARN_CHROMIUM:-$(command -v chromium || true)}"

skip() {
    echo "SKIPPED: browser test not run: $*"
    exit 77
}

[ -f "$QT/.quelvarn-complete" ] || skip "no Qt for WebAssembly in $QT (./web builds it once, about 30-45 min)"
[ -n "$CHROMIUM" ] && [ -x "$CHROMIUM" ] || skip "no chromium (Debian package chromium)"
command -v node >/dev/null || skip "no node (Debian package nodejs)"
if [ ! -f "$NODE_DIR/node_modules/puppeteer-core/package.json" ]; then
    echo "installing puppeteer-core $PUPPETEER_VERSION into $NODE_DIR"
    mkdir -p "$NODE_DIR"
    npm install --no-audit --no-fund --prefix "$NODE_DIR" "puppeteer-core@$PUPPETEER_VERSION" >"$NODE_DIR/install.log" 2>&1 ||
        skip "puppeteer-core could not be installed from npm (see $NODE_DIR/install.log)"
fi

start=$(date +%s)
DIST="$(QUELVARN_WEB_BUILD="${QUELVARN_WEB_BUILD:-$SRC/build-web}" "$SRC/scripts/web_build.sh" | tail -1)" || {
    echo "FAIL: the browser client did not build"
    exit 1
}
echo "browser client built in $(( $(date +%s) - start )) s: $DIST"

WORK="$(mktemp -d)"
SERVER=""
cleanup() {
    [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null
    mkdir -p "$SHOTS" && cp "$WORK/server.log" "$SHOTS/server.log" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# Jobs of a young planet take a few seconds at this speed: long enough to be
# seen in the queue, short enough to end within the test.
"$SERVER_BIN" --port 0 --speed 40 --web "$DIST" >"$WORK/server.log" 2>&1 &
SERVER=$!
PORT=""
for _ in $(seq 300); do
    PORT=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$WORK/server.log")
    [ -n "$PORT" ] && break
    kill -0 "$SERVER" 2>/dev/null || break
    sleep 0.1
done
[ -n "$PORT" ] || { echo "FAIL: the stand-in did not start"; cat "$WORK/server.log"; exit 1; }
ORIGIN="http://127.0.0.1:$PORT"

# A fresh governor in the main universe, so that its first upgrade is affordable.
EMAIL="browser-$$@quelvarn.test"
PASSWORD="sternenstaub"
TOKEN=$(curl -s -X POST -H 'Content-Type: application/json' \
    -d "{\"email\":\"$EMAIL\",\"password\":\"$PASSWORD\"}" "$ORIGIN/api/auth/register" |
    sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
[ -n "$TOKEN" ] || { echo "FAIL: could not register the test governor"; exit 1; }
curl -s -X POST -H 'Content-Type: application/json' -H "Authorization: Bearer $TOKEN" \
    -d '{"playerName":"Browserin"}' "$ORIGIN/api/universes/1/join" >/dev/null

QUELVARN_PUPPETEER="$NODE_DIR/node_modules/puppeteer-core" \
    node "$HERE/browser_e2e.js" --url "$ORIGIN/spielen/" --chromium "$CHROMIUM" --shots "$SHOTS" \
    --email "$EMAIL" --password "$PASSWORD"
rc=$?
echo "screenshots in $SHOTS"
exit $rc
