#!/usr/bin/env bash
# The layer check passes on a tree whose includes point down or sideways and
# fails, naming the file, on each kind of upward include.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

tree() { # a small tree with one file per layer, each including the one below
    rm -rf "$tmp/t"; mkdir -p "$tmp/t"/src/{base,game,ui,widgets,screens/shell,app} "$tmp/t/server/world"
    echo '#include <QString>' > "$tmp/t/src/base/json.h"
    printf '#include "base/json.h"\n#include "game/api.h"\n' > "$tmp/t/src/game/game.h"
    printf '#include "base/json.h"\n#include "ui/box.h"\n' > "$tmp/t/src/ui/panel.h"
    printf '#include "game/game.h"\n#include "ui/panel.h"\n' > "$tmp/t/src/widgets/orbit.h"
    printf '#include "widgets/orbit.h"\n#include "screens/screen_base.h"\n' > "$tmp/t/src/screens/shell/shell.h"
    printf '#include "screens/shell/shell.h"\n#include "app/root.h"\n' > "$tmp/t/src/app/root.cpp"
    printf '#include "base/json.h"\n#include "world/world.h"\n' > "$tmp/t/server/world/rules.cpp"
}

tree
"$check" "$tmp/t" >/dev/null || { echo "FAIL: a tree that points only down was refused"; exit 1; }

fails=0
for up in "src/base/json.h:game/api.h" "src/game/game.h:ui/box.h" "src/ui/panel.h:game/game.h" \
          "src/ui/panel.h:widgets/orbit.h" "src/widgets/orbit.h:screens/screen_base.h" \
          "src/screens/shell/shell.h:app/root.h" "server/world/rules.cpp:ui/ui.h"; do
    tree
    file="${up%%:*}"; target="${up#*:}"
    echo "#include \"$target\"" >> "$tmp/t/$file"
    if out="$("$check" "$tmp/t" 2>&1)"; then
        echo "FAIL: $file including $target passed"; fails=1
    elif ! grep -q "$file" <<<"$out"; then
        echo "FAIL: the refusal of $file including $target does not name the file: $out"; fails=1
    fi
done
[ "$fails" -eq 0 ] && echo "PASS: every upward include refused"
exit "$fails"
