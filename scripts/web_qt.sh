#!/usr/bin/env bash
# Builds Qt for WebAssembly (base, svg, websockets) once, from Debian's own
# source packages with Debian's emscripten, into a cache outside the
# repository keyed by the Qt version. Later runs find the stamp and return at
# once. Prints the cache folder on the last line of stdout.
#
#   QUELVARN_QT_WASM_CACHE  overrides the cache folder
#   QUELVARN_WEB_JOBS       parallel compile jobs (default 6)
#   QUELVARN_WEB_LOG        build log (default <cache>.log)
set -euo pipefail

QT_VERSION=6.4.2
ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/quelvarn"
PREFIX="${QUELVARN_QT_WASM_CACHE:-$ROOT/qt-wasm-$QT_VERSION}"
WORK="$PREFIX.work"                 # sources and build trees, removable once done
LOG="${QUELVARN_WEB_LOG:-$PREFIX.log}"
JOBS="${QUELVARN_WEB_JOBS:-6}"
STAMP="$PREFIX/.quelvarn-complete"

if [ -f "$STAMP" ]; then
    echo "$PREFIX"
    exit 0
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

say() { echo "[web-qt] $*" >&2; }

mkdir -p "$ROOT" "$WORK"
: >>"$LOG"
say "Qt $QT_VERSION für WebAssembly wird einmalig gebaut (etwa 30–45 min), Log: $LOG"

# --- Debian source entries for bookworm, same mirror and key as the binary ones
have_src() {
    apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $QT_VERSION"
}
if ! have_src; then
    say "apt: deb-src für bookworm eintragen"
    $SUDO tee /etc/apt/sources.list.d/quelvarn-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $SUDO apt-get update -qq >>"$LOG" 2>&1
fi

# --- toolchain and host Qt (host tools moc/rcc/uic come from the desktop Qt)
PACKAGES=(emscripten dpkg-dev cmake ninja-build python3 qt6-base-dev qt6-base-dev-tools
          qt6-svg-dev qt6-websockets-dev)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "apt: ${missing[*]}"
    $SUDO apt-get update -qq >>"$LOG" 2>&1 || true
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}" >>"$LOG" 2>&1
fi

# --- sources
cd "$WORK"
fetch() {   # source package; prints its unpacked folder, nothing when apt cannot get it
    local pkg=$1 dir
    dir=$(ls -d "$WORK/$pkg"-"$QT_VERSION"*/ 2>/dev/null | head -1 || true)
    if [ -z "$dir" ]; then
        say "Quellen: apt-get source $pkg"
        if ! (cd "$WORK" && apt-get source "$pkg" >>"$LOG" 2>&1); then
            say "Quellen von $pkg nicht erhältlich (siehe Log)"
            return 0
        fi
        dir=$(ls -d "$WORK/$pkg"-"$QT_VERSION"*/ 2>/dev/null | head -1 || true)
    fi
    [ -n "$dir" ] && echo "${dir%/}"
    return 0
}
SRC_BASE=$(fetch qt6-base)
SRC_WS=$(fetch qt6-websockets)
# Some mirrors lack the svg sources; the client then draws its icons from
# pictures rendered at build time (scripts/web_build.sh), so this one may miss.
SRC_SVG=$(fetch qt6-svg)
if [ -z "$SRC_BASE" ] || [ -z "$SRC_WS" ]; then
    say "ohne die Quellen von qt6-base und qt6-websockets geht es nicht"
    exit 1
fi

# --- an emscripten SDK folder as Qt's configure expects it, made of links
# to Debian's emscripten
EMSDK="$PREFIX/emsdk"
if [ ! -f "$EMSDK/.emscripten" ]; then
    say "EMSDK-Ordner anlegen"
    mkdir -p "$EMSDK/upstream/emscripten"
    for f in /usr/share/emscripten/* /usr/share/emscripten/.emscripten; do
        ln -sfn "$f" "$EMSDK/upstream/emscripten/$(basename "$f")"
    done
    for t in emcc em++ emar emranlib em-config emcmake emmake; do
        ln -sfn "/usr/bin/$t" "$EMSDK/upstream/emscripten/$t"
    done
    echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" >"$EMSDK/.emscripten"
fi
export EMSDK
# Debian's emscripten is made for Debian's python; another python3 first on
# PATH (a version manager's shim) costs a wrapper per compiler call.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
# emscripten's js tools need Debian's node modules (acorn); a node from
# elsewhere does not look in Debian's folder by itself.
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"

# Ninja's own counter, reduced to one progress line on stderr.
run_ninja() {   # label, build dir
    local label=$1 dir=$2
    NINJA_STATUS="[%f/%t] " ninja -C "$dir" -j "$JOBS" 2>&1 | tee -a "$LOG" |
        awk -v l="$label" '/^\[[0-9]+\/[0-9]+\]/ { split(substr($1,2), a, "/");
                if (a[2] > 0 && (a[1] % 25 == 0 || a[1] == a[2]))
                    printf "\r[web-qt] %s: %d/%d (%d%%)   ", l, a[1], a[2], 100*a[1]/a[2] > "/dev/stderr" }
             END { printf "\n" > "/dev/stderr" }'
    return "${PIPESTATUS[0]}"
}

# --- qtbase (Debian's source lacks the bundled sqlite, and the client uses no
# Sql module: it is left out)
if [ ! -x "$PREFIX/bin/qt-cmake" ] || [ ! -f "$WORK/qtbase.installed" ]; then
    say "qtbase konfigurieren"
    mkdir -p "$WORK/build-qtbase"
    cmake -G Ninja -S "$SRC_BASE" -B "$WORK/build-qtbase" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten \
        -DFEATURE_thread=OFF \
        -DFEATURE_sql=OFF \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" >>"$LOG" 2>&1
    run_ninja qtbase "$WORK/build-qtbase"
    cmake --install "$WORK/build-qtbase" >>"$LOG" 2>&1
    touch "$WORK/qtbase.installed"
fi

# --- svg and websockets, against the qtbase just installed
module() {  # name, source
    local name=$1 src=$2
    [ -f "$WORK/$name.installed" ] && return 0
    say "$name konfigurieren"
    rm -rf "$WORK/build-$name"
    mkdir -p "$WORK/build-$name"
    (cd "$WORK/build-$name" && "$PREFIX/bin/qt-configure-module" "$src" >>"$LOG" 2>&1)
    run_ninja "$name" "$WORK/build-$name"
    cmake --install "$WORK/build-$name" >>"$LOG" 2>&1
    touch "$WORK/$name.installed"
}
module qtwebsockets "$SRC_WS"
if [ -n "$SRC_SVG" ]; then
    module qtsvg "$SRC_SVG"
else
    say "qtsvg ausgelassen: seine Quellen waren nicht zu bekommen"
fi

date -u +%FT%TZ >"$STAMP"
say "fertig: $PREFIX (Build-Bäume in $WORK können gelöscht werden)"
echo "$PREFIX"
