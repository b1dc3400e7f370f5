#!/usr/bin/env bash
# What a reader downloads: the three sample editions built into books with the build's own builder,
# shell and player, each book's size against its goal, and against its parts measured in the same
# run: the shell program, the edition's files as they lie in the folder, and the player's files each
# compressed on its own with gzip -9 (the compressed player).
#   bench/book_size.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
builder=$build/builder/kavquill-build
shell=$build/src/kavquill
player=$build/builder/kavquill-player
for f in "$builder" "$shell" "$player/ruffle.js"; do
  [ -e "$f" ] || { echo "missing $f: build the targets kavquill and kavquill-build first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1048576 }'; }
size() { stat -c %s "$1"; }

shell_size=$(size "$shell")
player_size=0
for f in "$player"/*; do
  player_size=$((player_size + $(gzip -9 -c "$f" | wc -c)))
done
echo "shell $(mb "$shell_size") ($shell); compressed player $(mb "$player_size") (gzip -9, file by file)"
printf '%-8s %10s %10s %12s %22s %8s  %s\n' edition book goal "book/goal" "shell+edition(+player)" ratio "player in book"

status=0
for edition in minimal sample video; do
  # A copy, so that the sample folders stay as they are.
  cp -r "$root/editions/$edition" "$work/$edition"
  "$builder" "$work/$edition" -o "$work/$edition.book" > /dev/null
  book=$(size "$work/$edition.book")
  edition_size=$(find "$root/editions/$edition" -maxdepth 1 -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  in_book=$("$builder" --list "$work/$edition.book" | awk '$1 == "PLAYER" { s += $(NF) } END { print s + 0 }')
  reference=$((shell_size + edition_size))
  case $edition in
    minimal) goal=$((1 * 1048576)) ;;
    sample) goal=$((3 * 1048576 / 2)) ;;
    video) goal=$((shell_size + edition_size + player_size)); reference=$goal ;;
  esac
  verdict=ok
  [ "$book" -le "$goal" ] || { verdict=OVER; status=1; }
  printf '%-8s %10s %10s %8.3f %-3s %22s %8.3f  %s\n' "$edition" "$(mb "$book")" "$(mb "$goal")" \
    "$(awk -v a="$book" -v b="$goal" 'BEGIN { print a / b }')" "$verdict" "$(mb "$reference")" \
    "$(awk -v a="$book" -v b="$reference" 'BEGIN { print a / b }')" "$(mb "$in_book")"
done
exit $status
