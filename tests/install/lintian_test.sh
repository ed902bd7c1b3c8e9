#!/usr/bin/env bash
# Builds the two Debian packages from a built tree, the way the README says
# (cpack -G DEB), and lets Debian's package checker read them: every error
# and warning it reports fails the test. Skipped (77) without lintian.
#   lintian_test.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: lintian_test.sh BUILD_DIR}"

if ! command -v lintian >/dev/null; then
    echo "lintian_test: lintian is not installed (scripts/setup.sh installs it); skipped"
    exit 77
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# Packages into a folder of its own, so that a cpack in the build tree at the
# same time is not disturbed.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
shopt -s nullglob
debs=("$out"/quelvarn-client_*.deb "$out"/quelvarn-server_*.deb)
if [ ${#debs[@]} -ne 2 ]; then
    echo "lintian_test: expected two packages, cpack wrote: $(ls "$out")"
    exit 1
fi

status=0
report="$(lintian --fail-on error,warning "${debs[@]}")" || status=$?
for deb in "${debs[@]}"; do echo "lintian $(basename "$deb")"; done
if [ -n "$report" ]; then
    echo "$report"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "lintian_test: lintian ended with $status"
    exit 1
fi
echo "lintian_test: no errors or warnings"
