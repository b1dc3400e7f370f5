#!/usr/bin/env bash
# A book with a 150 MB Word attachment starts as fast as the same book without it: the starter
# edition built twice, with and without the attachment, each started PAIRS times by start_page_bench
# (process start to the start page complete, against a bare web view), in one run. Prints both books'
# medians and their ratio (goal: about 1.0, the attachment unpacked only when the reader opens it).
# Needs an X display (run under xvfb-run).
#   bench/attachment_start_bench.sh BUILD_DIR [PAIRS] [MEGABYTES]
set -euo pipefail
build=${1:-build/release}
pairs=${2:-10}
megabytes=${3:-150}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
builder="$build/builder/kavquill-build"
bench="$build/bench/start_page_bench"

"$builder" --init "$work/without" --title "Книга" > /dev/null
"$builder" --init "$work/with" --title "Книга" > /dev/null
sed -i 's/^WordFile=0/WordFile=1/' "$work/with/settings.ini"
head -c "${megabytes}M" /dev/urandom > "$work/with/Word.doc"
for e in without with; do
  "$builder" "$work/$e" -o "$work/$e.book" --shell "$build/src/kavquill" > /dev/null 2>&1
  "$bench" prepare "$work/$e.book" "$work/$e.page"
done

median_of() { sed -n 's/^  page complete *\([0-9]*\) \/.*/\1/p' "$1"; }
for e in without with; do
  "$bench" run "$work/$e.book" "$work/$e.page" "$pairs" > "$work/$e.out"
done
without=$(median_of "$work/without.out")
with=$(median_of "$work/with.out")
echo "start to the start page complete, medians over $pairs starts:"
echo "  without the attachment $without ms, with a $megabytes MB Word.doc $with ms," \
  "ratio $(awk "BEGIN { printf \"%.2f\", $with / $without }")"
grep -h "peak memory" "$work/without.out" "$work/with.out" | sed 's/^/  /'
