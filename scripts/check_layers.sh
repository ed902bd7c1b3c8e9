#!/usr/bin/env bash
# Fails when an include in src/ or server/ points up a layer. The layers,
# bottom to top, and what each may include besides itself:
#   base     -
#   game     base
#   ui       base
#   widgets  base game ui
#   screens  base game ui widgets
#   app      base game ui widgets screens
# The stand-in server (server/) may take only base from the client's sources.
# With a folder argument it checks that tree instead of the repository's.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

find src server -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null | sort -z |
    xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' |
    awk '
    BEGIN {
        allowed["base"] = " base "
        allowed["game"] = " base game "
        allowed["ui"] = " base ui "
        allowed["widgets"] = " base game ui widgets "
        allowed["screens"] = " base game ui widgets screens "
        allowed["app"] = " base game ui widgets screens app "
        allowed["server"] = " base "
        layers = " base game ui widgets screens app "
        bad = 0
    }
    {
        # file:line:#include "top/rest.h"
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        num = rest; sub(/:.*/, "", num)
        target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
        top = target; sub(/\/.*/, "", top)
        if (file ~ /^server\//) layer = "server"
        else { layer = substr(file, 5); sub(/\/.*/, "", layer) }
        if (!(layer in allowed)) {
            if (!(file in unknown)) { print "layers: " file " lies in no known layer (" layer ")"; unknown[file] = 1 }
            bad = 1; next
        }
        # Only the client layers are checked; the server its own http/ and world/.
        if (index(layers, " " top " ") == 0) next
        if (index(allowed[layer], " " top " ") == 0) {
            print "layers: " file ":" num " includes " target " (" layer " may not include " top ")"
            bad = 1
        }
    }
    END {
        if (bad) { print "layers: an include points up; move what is needed down a layer instead"; exit 1 }
        print "layers: every include points down or sideways"
    }'
