#!/usr/bin/env bash
# Process start to the start page complete with all its pictures, and to the first window: the
# sample book against a bare web view with the same page as files. Needs an X display (run under
# xvfb-run).
#   bench/start_page_bench.sh BUILD_DIR [PAIRS]
set -euo pipefail
build=${1:-build/release}
pairs=${2:-20}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/builder/kavquill-build" "$here/editions/sample" -o "$work/book" --shell "$build/src/kavquill" > /dev/null
bench="$build/bench/start_page_bench"
"$bench" prepare "$work/book" "$work/page"
"$bench" run "$work/book" "$work/page" "$pairs"
