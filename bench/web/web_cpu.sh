#!/usr/bin/env bash
# The browser build's figures in headless Chromium against the stand-in:
# transfer size, time to the login form and to the overview, CPU share of the
# browser's processes with the buildings screen at rest (empty queue, as the
# "buildings" case of bench/client_cpu.sh, which gives the desktop figure).
#
#     bench/web/web_cpu.sh [SECONDS]          (default 30)
#
# Needs the browser client (./web or scripts/web_build.sh), chromium and
# puppeteer-core in the cache (tests/web/browser_e2e.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_AT_REST="${1:-30}"
BUILD="${BUILD:-build}"
DIST="${DIST:-build-web/dist}"
NODE_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/quelvarn/node"
PORT="${PORT:-47698}"
ORIGIN="http://127.0.0.1:$PORT"

echo "files of the page (bytes, as they lie / pre-compressed):"
for f in index.html qtloader.js quelvarn-client.js quelvarn-client.wasm; do
    printf '  %-22s %10d %10d\n' "$f" "$(stat -c %s "$DIST/$f")" "$(stat -c %s "$DIST/$f.gz")"
done

"$BUILD/quelvarn-server" --port "$PORT" --demo --web "$DIST" >/dev/null 2>&1 &
SERVER=$!
trap 'kill $SERVER 2>/dev/null || true' EXIT
for _ in $(seq 100); do curl -s "$ORIGIN/api/universes" >/dev/null 2>&1 && break; sleep 0.1; done
TOKEN=$(curl -s -X POST -H 'Content-Type: application/json' \
    -d '{"email":"demo@quelvarn.test","password":"demo-passwort"}' "$ORIGIN/api/auth/login" |
    sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
HOME_PLANET=$(curl -s -H "Authorization: Bearer $TOKEN" "$ORIGIN/api/me" | sed -n 's/.*"homePlanetId":\([0-9]*\).*/\1/p' | head -1)
# The demo queues two jobs on its home planet; cancelled, the queue is empty.
for _ in 1 2; do
    curl -s -X POST -H "Authorization: Bearer $TOKEN" -H 'Content-Type: application/json' -d '{}' \
        "$ORIGIN/api/planets/$HOME_PLANET/buildings/cancel" >/dev/null
done

QUELVARN_PUPPETEER="$NODE_DIR/node_modules/puppeteer-core" node bench/web/web_cpu.js --url "$ORIGIN/spielen/" \
    --email demo@quelvarn.test --password demo-passwort --seconds "$SECONDS_AT_REST"
