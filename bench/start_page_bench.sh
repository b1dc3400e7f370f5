#!/usr/bin/env bash
# Process start to the start page loaded, the book against a bare web view with the same page as
# files. Needs farm-bench (the workplace's timing tool) and an X display (run under xvfb-run).
#   bench/start_page_bench.sh BUILD_DIR
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/builder/kavquill-build" "$here/editions/sample" -o "$work/book" --shell "$build/src/kavquill" > /dev/null
bench="$build/bench/start_page_bench"
"$bench" prepare "$work/book" "$work/page"

# A reader with a name, so no first-run dialog; fresh folders for each side.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME/Kavquill"
printf '[Name]\nValue=Анна\n' > "$XDG_CONFIG_HOME/Kavquill/Kavquill.conf"

farm-bench -n 10 --vs "$bench bare $work/page" -- "$bench" shell "$work/book"
