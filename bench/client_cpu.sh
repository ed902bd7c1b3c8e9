#!/usr/bin/env bash
# The real client's CPU use on every screen, as a share of one core, in a
# real window under Xvfb against the stand-in server's demo world, side by
# side with two plain Qt programs measured over the same seconds:
#   label   a 540×960 window with one label (what a still window costs)
#   timer   the same with a 16 ms timer repainting a 100×100 rectangle
#           (what one small animation costs on this machine now)
# It prints, per screen, the client's share and its ratio to the timer
# baseline's, so the figure means the same on a loaded machine.
#
#     bench/client_cpu.sh [SECONDS_EACH] [CASE...]      (default: 30, all cases)
#
# Cases (each names the screen it measures):
#   login       the login view with its turning planet (no stored session)
#   overview    the overview, the shell's first screen (planet and orbit turning)
#   buildings   the buildings screen with an empty queue
#   jobs        the buildings screen with two jobs in the queue
#   research shipyard                      tabs of the shell
#   fleet       the fleet screen with the demo's fleets under way (their tracks)
#   galaxy      the galaxy view with its sun
#   events chronicle messages missions ranking alliance bounties honors
#               screens of the menu
#   menu        the shell's menu open over the overview
#   report      a combat report open (messages, the newest combat message)
#   battle      the battle playback of that report, animating (restarted
#               every BATTLE_RESTART seconds, default 6, so it never ends)
#
# Needs, as Debian packages: xvfb and xdotool, curl; a build in build/ (or
# BUILD=dir) with the targets quelvarn-client, quelvarn-server, baseline_label
# and baseline_timer. It installs nothing. With SHOTS=dir it also writes what
# the screen showed in each case (x11-apps and netpbm). With PERF=dir it
# records where the client's time goes during each measurement (perf record
# -g, Debian's linux-perf) to dir/<case>.data. The figures are each process's
# user+system time (all its threads) over the wall time, read from /proc.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${BUILD:-build}"
SECONDS_EACH="${1:-30}"
shift || true
CASES=("$@")
ALL=(login overview buildings jobs research shipyard fleet galaxy events chronicle messages
    missions ranking alliance bounties honors menu report battle)
[ ${#CASES[@]} -eq 0 ] && CASES=("${ALL[@]}")
BATTLE_RESTART="${BATTLE_RESTART:-6}"

for tool in Xvfb xdotool curl; do
    command -v "$tool" >/dev/null || { echo "client_cpu.sh needs $tool (see the comment at the top)" >&2; exit 2; }
done
for program in quelvarn-client quelvarn-server baseline_label baseline_timer; do
    [ -x "$BUILD/$program" ] || { echo "no $BUILD/$program: build it first" >&2; exit 2; }
done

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

Xvfb ":$DISPLAY_NO" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
export DISPLAY=":$DISPLAY_NO"
sleep 1

# The baselines run through the whole run, each in its own window beside the client's.
"$BUILD/baseline_label" >/dev/null 2>&1 &
LABEL=$!
PIDS+=($LABEL)
"$BUILD/baseline_timer" >/dev/null 2>&1 &
TIMER=$!
PIDS+=($TIMER)
sleep 1
for _ in $(seq 50); do
    w=$(xdotool search --pid "$TIMER" 2>/dev/null | tail -1 || true)
    [ -n "$w" ] && break
    sleep 0.1
done
[ -n "$w" ] && xdotool windowmove "$w" 1300 0 2>/dev/null || true
w=$(xdotool search --pid "$LABEL" 2>/dev/null | tail -1 || true)
[ -n "$w" ] && xdotool windowmove "$w" 700 0 2>/dev/null || true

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
    xdotool windowmove "$WINDOW" 0 0 2>/dev/null || true
    sleep 4 # routing, the first state, entry fades
}

click() { # x y [settle seconds] — in the client's 540×960 window
    xdotool mousemove --window "$WINDOW" "$1" "$2" click 1
    sleep "${3:-3}"
}

# The shell's tab row: six tabs along the bottom of the 540×960 window.
click_tab() { click $((45 + 90 * $1)) 925; }

# The menu (top right), then one of its entries: a grid of two columns,
# in the order of the shell menu's list.
MENU_X=503
MENU_Y=46
open_menu() { click "$MENU_X" "$MENU_Y"; }
menu_entry() { # index in the menu's list
    open_menu
    click $((140 + 260 * ($1 % 2))) $((MENU_ENTRY_TOP + MENU_ENTRY_STEP * ($1 / 2)))
}
MENU_ENTRY_TOP=${MENU_ENTRY_TOP:-276}
MENU_ENTRY_STEP=${MENU_ENTRY_STEP:-71}

# The newest combat message of the messages screen, and its playback.
REPORT_X=${REPORT_X:-270}
REPORT_Y=${REPORT_Y:-505}
PLAY_X=${PLAY_X:-270}
PLAY_Y=${PLAY_Y:-258}
AGAIN_X=${AGAIN_X:-441}
AGAIN_Y=${AGAIN_Y:-865}
open_report() {
    menu_entry 2
    click "$REPORT_X" "$REPORT_Y"
}

measure() { # name
    local hz c0 l0 t0 c1 l1 t1 start end
    hz=$(getconf CLK_TCK)
    c0=$(cpu_ticks "$CLIENT"); l0=$(cpu_ticks "$LABEL"); t0=$(cpu_ticks "$TIMER")
    start=$(date +%s.%N)
    if [ -n "${PERF:-}" ]; then
        mkdir -p "$PERF"
        perf record -q -g -p "$CLIENT" -o "$PERF/$1.data" -- sleep "$SECONDS_EACH" 2>/dev/null &
        PERF_PID=$!
    fi
    if [ "$1" = battle ]; then
        # Restarted before it ends, so every second measured is animated.
        local left="$SECONDS_EACH"
        while [ "$left" -gt 0 ]; do
            local slice=$((left < BATTLE_RESTART ? left : BATTLE_RESTART))
            sleep "$slice"
            left=$((left - slice))
            [ "$left" -gt 0 ] && xdotool mousemove --window "$WINDOW" "$AGAIN_X" "$AGAIN_Y" click 1
        done
    else
        sleep "$SECONDS_EACH"
    fi
    [ -n "${PERF:-}" ] && wait "$PERF_PID" 2>/dev/null || true
    end=$(date +%s.%N)
    c1=$(cpu_ticks "$CLIENT"); l1=$(cpu_ticks "$LABEL"); t1=$(cpu_ticks "$TIMER")
    awk -v n="$1" -v c=$((c1 - c0)) -v l=$((l1 - l0)) -v t=$((t1 - t0)) -v hz="$hz" -v s="$start" -v e="$end" \
        'BEGIN { w = (e - s) * hz;
                 ratio = "n/a"; if (t > 0) ratio = sprintf("%.2f", c / t);
                 printf "%-10s client %6.2f %%  label %5.2f %%  timer %5.2f %%  client/timer %s  (%.0f s)\n",
                        n, 100 * c / w, 100 * l / w, 100 * t / w, ratio, e - s }'
}

stop_client() { kill "$CLIENT" 2>/dev/null || true; wait "$CLIENT" 2>/dev/null || true; }

shot() { # name
    [ -n "${SHOTS:-}" ] || return 0
    mkdir -p "$SHOTS"
    xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$SHOTS/$1.png" 2>/dev/null || true
}

for c in "${CASES[@]}"; do
    start_server
    case "$c" in
    login) start_client no ;;
    overview) start_client yes ;;
    buildings)
        # The demo queues two jobs on its home planet; cancelled, the queue is empty.
        api POST "planets/$HOME_PLANET/buildings/cancel" >/dev/null
        api POST "planets/$HOME_PLANET/buildings/cancel" >/dev/null
        start_client yes
        click_tab 1
        ;;
    jobs) start_client yes; click_tab 1 ;;
    research) start_client yes; click_tab 2 ;;
    shipyard) start_client yes; click_tab 3 ;;
    fleet) start_client yes; click_tab 4 ;;
    galaxy) start_client yes; click_tab 5 ;;
    events) start_client yes; menu_entry 0 ;;
    chronicle) start_client yes; menu_entry 1 ;;
    messages) start_client yes; menu_entry 2 ;;
    missions) start_client yes; menu_entry 3 ;;
    ranking) start_client yes; menu_entry 4 ;;
    alliance) start_client yes; menu_entry 5 ;;
    bounties) start_client yes; menu_entry 7 ;;
    honors) start_client yes; menu_entry 8 ;;
    menu) start_client yes; open_menu ;;
    report) start_client yes; open_report ;;
    battle)
        start_client yes
        open_report
        click "$PLAY_X" "$PLAY_Y" 1
        ;;
    *)
        echo "unknown case $c" >&2
        exit 2
        ;;
    esac
    shot "$c"
    measure "$c"
    stop_client
    stop_server
done
