#!/usr/bin/env bash
# Builds the client for the browser with the cached Qt for WebAssembly
# (scripts/web_qt.sh builds that once) and lays out the page's files in
# build-web/dist: index.html, the loader, the client's js and wasm, each
# text file also pre-compressed as NAME.gz for the stand-in to send.
# Prints the dist folder on the last line of stdout.
#
#   QUELVARN_WEB_JOBS   parallel compile jobs (default 5)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
SRC="$(pwd)"
JOBS="${QUELVARN_WEB_JOBS:-5}"
OUT="${QUELVARN_WEB_BUILD:-$SRC/build-web}"
say() { echo "[web] $*" >&2; }

QT="$(scripts/web_qt.sh | tail -1)"
export EMSDK="$QT/emsdk"
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
# emscripten's js tools need Debian's node modules (acorn); a node from
# elsewhere does not look in Debian's folder by itself.
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

icons=()
if [ ! -d "$QT/lib/cmake/Qt6Svg" ]; then
    # This Qt has no svg module: the icons are rendered to pictures on the
    # host, with the desktop Qt's svg renderer.
    say "Symbole als Bilder rendern (Qt for WebAssembly ohne Svg-Modul)"
    cmake -S platform/web/icons -B "$OUT/host-icons" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
    cmake --build "$OUT/host-icons" >/dev/null
    # Rendered aside and copied only where a picture changed, so that an
    # unchanged icon set does not relink the client.
    rm -rf "$OUT/icon-pictures.new"
    "$OUT/host-icons/render_icons" assets/icons "$OUT/icon-pictures.new" 192 >&2
    mkdir -p "$OUT/icon-pictures"
    for f in "$OUT/icon-pictures.new"/*.png; do
        cmp -s "$f" "$OUT/icon-pictures/$(basename "$f")" || cp "$f" "$OUT/icon-pictures/"
    done
    for f in "$OUT/icon-pictures"/*.png; do
        [ -f "$OUT/icon-pictures.new/$(basename "$f")" ] || rm -f "$f"
    done
    rm -rf "$OUT/icon-pictures.new"
    icons=(-DQUELVARN_ICON_PICTURES="$OUT/icon-pictures")
fi

say "Client für den Browser konfigurieren"
"$QT/bin/qt-cmake" -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel "${launcher[@]}" "${icons[@]}" >"$OUT.configure.log" 2>&1 ||
    { tail -30 "$OUT.configure.log" >&2; exit 1; }
say "Client für den Browser bauen"
start=$(date +%s)
cmake --build "$OUT" --target quelvarn-client -j "$JOBS" >&2
say "gebaut in $(( $(date +%s) - start )) s"

DIST="$OUT/dist"
rm -rf "$DIST"
mkdir -p "$DIST"
cp "$OUT/quelvarn-client.js" "$OUT/quelvarn-client.wasm" "$OUT/qtloader.js" "$DIST/"
cp platform/web/index.html "$DIST/index.html"
for f in "$DIST"/*.html "$DIST"/*.js "$DIST"/*.wasm; do
    gzip -9 -n -k -f "$f"
done
say "Seite: $DIST ($(du -sh --apparent-size "$DIST"/quelvarn-client.wasm | cut -f1) wasm, $(du -sh --apparent-size "$DIST"/quelvarn-client.wasm.gz | cut -f1) gepackt)"
echo "$DIST"
