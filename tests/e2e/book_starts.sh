#!/usr/bin/env bash
# A reader starts the sample book: build it, run it with a fresh home under X, see the main window
# with the edition's title, and find the start page and the notes file written to the settings store.
#   book_starts.sh BUILDER SHELL EDITIONS_DIR
set -euo pipefail
builder=$1 shell=$2 editions=$3

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
book="$work/Книга sample"   # a path with a space and Cyrillic letters, as readers have them
"$builder" "$editions/sample" -o "$book" --shell "$shell"

"$book" > "$work/book.log" 2>&1 &
pid=$!

title=$(iconv -f windows-1251 -t utf-8 "$editions/sample/settings.ini" | tr -d '\r' |
        sed -n 's/^ProektName=//p' | sed 's/<[Kk][Vv][Qq][Uu][Ss][Ee][Rr]>/Не задано/g')
seen=""
for _ in $(seq 1 150); do
  if xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; then seen=yes; break; fi
  kill -0 "$pid" 2>/dev/null || { cat "$work/book.log"; echo "the book ended early"; exit 1; }
  sleep 0.2
done
[ -n "$seen" ] || { xwininfo -root -tree | head -40; cat "$work/book.log"; echo "no window titled '$title'"; exit 1; }
echo "window: $title"

conf="$XDG_CONFIG_HOME/Kavquill/Kavquill.conf"
edition=$(head -n1 "$editions/sample/edition.id" | tr -d '\r')
for _ in $(seq 1 50); do [ -s "$conf" ] && grep -q '^Memofile=' "$conf" && break; sleep 0.2; done
cat "$conf"
grep -qx "\[$edition\]" "$conf" || { echo "no group for $edition"; exit 1; }
grep -qx 'Start=P1' "$conf" || { echo "Start=P1 not written"; exit 1; }
grep -qx "Memofile=$XDG_DATA_HOME/kavquill/$edition.txt" "$conf" || { echo "Memofile not written"; exit 1; }
if grep -q '^\[Name\]' "$conf"; then echo "the reader's name must not be written by a start"; exit 1; fi

# This run's workspace exists while the book is open.
ls -d "$XDG_DATA_HOME"/kavquill/*temp > /dev/null
echo "ok"
