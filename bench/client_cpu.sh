#!/usr/bin/env bash
# The real client's CPU use while nothing happens, as a share of one core,
# in a real window under Xvfb against the stand-in server:
#   login       the login view with its turning planet (no stored session)
#   overview    the overview, the shell's first screen (planet and orbit turning)
#   buildings   the buildings screen with an empty queue
#   jobs        the buildings screen with two jobs in the queue
#
#     bench/client_cpu.sh [SECONDS_EACH] [CASE...]      (default: 30, all cases)
#
# Needs Xvfb and xdotool (Debian packages xvfb and xdotool) and a build in
# build/ (or BUILD=dir). With SHOTS=dir it also writes what the screen showed
# in each case (needs xwd and netpbm: x11-apps, netpbm). With PERF=dir it
# records where the time goes during each measurement (perf record -g, Debian's
# linux-perf) to dir/<case>.data. The figure is the client process's
# user+system time over the wall time, read from /proc.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${BUILD:-build}"
SECONDS_EACH="${1:-30}"
shift || true
CASES=("$@")
[ ${#CASES[@]} -eq 0 ] && CASES=(login overview buildings jobs)

PORT="${PORT:-47699}"
DISPLAY_NO="${DISPLAY_NO:-97}"
ORIGIN="http://127.0.0.1:$PORT"
WORK="$(mktemp -d)"
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb ":$DISPLAY_NO" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
export DISPLAY=":$DISPLAY_NO"
sleep 1

api() { # method path [body] — with the demo token
    curl -s -X "$1" -H "Authorization: Bearer $TOKEN" -H 'Content-Type: application/json' \
        -d "${3:-{\}}" "$ORIGIN/api/$2"
}

start_server() {
    "$BUILD/quelvarn-server" --port "$PORT" --demo >"$WORK/server.log" 2>&1 &
    SERVER=$!
    PIDS+=($SERVER)
    for _ in $(seq 50); do curl -s "$ORIGIN/api/universes" >/dev/null 2>&1 && break; sleep 0.1; done
    TOKEN=$(curl -s -X POST -H 'Content-Type: application/json' \
        -d '{"email":"demo@quelvarn.test","password":"demo-passwort"}' "$ORIGIN/api/auth/login" |
        sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
    HOME_PLANET=$(api GET me | sed -n 's/.*"homePlanetId":\([0-9]*\).*/\1/p' | head -1)
}

stop_server() { kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true; }

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# start_client with_session → CLIENT pid, window id in WINDOW
start_client() {
    local data="$WORK/data-$RANDOM"
    mkdir -p "$data/quelvarn"
    if [ "$1" = yes ]; then
        printf '[session]\ntoken=%s\n' "$TOKEN" >"$data/quelvarn/session.cfg"
        chmod 600 "$data/quelvarn/session.cfg"
    fi
    XDG_DATA_HOME="$data" "$BUILD/quelvarn-client" --api="$ORIGIN" >"$WORK/client.log" 2>&1 &
    CLIENT=$!
    PIDS+=($CLIENT)
    WINDOW=""
    for _ in $(seq 100); do
        WINDOW=$(xdotool search --pid "$CLIENT" 2>/dev/null | tail -1 || true)
        [ -n "$WINDOW" ] && break
        sleep 0.1
    done
    sleep 4 # routing, the first state, entry fades
}

# The shell's tab row: six tabs along the bottom of the 540×960 window.
click_tab() { # index 0..5
    local x=$((45 + 90 * $1))
    xdotool mousemove --window "$WINDOW" "$x" 925 click 1
    sleep 3
}

measure() { # name
    local before after ticks hz
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks "$CLIENT")
    if [ -n "${PERF:-}" ]; then
        mkdir -p "$PERF"
        perf record -q -g -p "$CLIENT" -o "$PERF/$1.data" -- sleep "$SECONDS_EACH" 2>/dev/null
    else
        sleep "$SECONDS_EACH"
    fi
    after=$(cpu_ticks "$CLIENT")
    ticks=$((after - before))
    awk -v n="$1" -v t="$ticks" -v hz="$hz" -v s="$SECONDS_EACH" \
        'BEGIN { printf "%-10s cpu_share=%.4f (%.2f %% of a core over %d s)\n", n, t / hz / s, 100 * t / hz / s, s }'
}

stop_client() { kill "$CLIENT" 2>/dev/null || true; wait "$CLIENT" 2>/dev/null || true; }

for c in "${CASES[@]}"; do
    start_server
    case "$c" in
    login)
        start_client no
        ;;
    overview)
        start_client yes
        ;;
    buildings)
        # The demo queues two jobs on its home planet; cancelled, the queue is empty.
        api POST "planets/$HOME_PLANET/buildings/cancel" >/dev/null
        api POST "planets/$HOME_PLANET/buildings/cancel" >/dev/null
        start_client yes
        click_tab 1
        ;;
    jobs)
        start_client yes
        click_tab 1
        ;;
    *)
        echo "unknown case $c" >&2
        exit 2
        ;;
    esac
    if [ -n "${SHOTS:-}" ]; then
        # What the window showed, to check the case is what it says.
        mkdir -p "$SHOTS"
        xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$SHOTS/$c.png" 2>/dev/null || true
    fi
    measure "$c"
    stop_client
    stop_server
done
