#!/usr/bin/env bash
# The preview as an author uses it, with the real shell under X: start a book with --init, preview it,
# go to its second page, save changes to the page (the running book reads it again in place, at the
# place scrolled to), save a broken settings file (the checks say so, the preview stays), then save
# a change to the settings and the page: the book is rebuilt, the old run closes through its close
# phase, and the new run opens on the second page at the same place showing the new text. Ctrl+C
# ends it all.
#   watch.sh BUILDER SHELL
set -euo pipefail
builder=$1 shell=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v python3 > /dev/null || { echo "no python3 to read the page through the inspector"; exit 77; }

work=$(mktemp -d)
watcher=""
cleanup() {
  [ -z "$watcher" ] || kill -INT "$watcher" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- builder's output"; cat "$work/watch.log" || true
  exit 1
}
# Polls a condition every 0.2 s until it holds; fails after the limit in seconds.
wait_for() { # limit description command...
  local limit=$1 what=$2
  shift 2
  local tries=$((limit * 5))
  until "$@" > /dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "waited ${limit}s for: $what"
    sleep 0.2
  done
}
log_has() { grep -qE "$1" "$work/watch.log"; }
inspector() { python3 "$here/devtools.py" "$port" "$@"; }
title_is() { [ "$(inspector title)" = "$1" ]; }
to_cp1251() { iconv -f utf-8 -t windows-1251 | sed 's/$/\r/'; }

edition="$work/Проба"
"$builder" --init "$edition" --title "Проба пера" > /dev/null
# The author reads books too: the preview borrows their reader name and leaves their settings be.
own="$XDG_CONFIG_HOME/Kavquill/Kavquill.conf"
mkdir -p "$(dirname "$own")"
printf '[Name]\nValue=Анна\n' > "$own"
own_before=$(md5sum < "$own")

"$builder" --watch "$edition" --shell "$shell" > "$work/watch.log" 2>&1 &
watcher=$!

wait_for 60 "the book opened" log_has '^opened on P1 \(pid [0-9]+\)$'
port=$(sed -n 's|^inspect the shown page at http://127.0.0.1:\([0-9]*\)$|\1|p' "$work/watch.log")
place=$(sed -n 's|.* are kept in \(.*\)$|\1|p' "$work/watch.log")
first_pid=$(sed -n 's/^opened on P1 (pid \([0-9]*\))$/\1/p' "$work/watch.log")
[ -n "$port" ] && [ -d "$place" ] && [ -n "$first_pid" ] || fail "no inspector port, place or pid in the output"
wait_for 60 "the first page shown" title_is "Проба пера"
[[ $(inspector eval 'document.body.innerText') == *"Здравствуйте, Анна!"* ]] || fail "the preview does not greet the author by name"

echo "== the author goes to the second page"
inspector eval 'document.querySelector("a[href=p2]").click(); "clicked"' > /dev/null
wait_for 30 "the second page shown" title_is "Вторая страница"

echo "== a saved page: read again in place by the running book, at the place being read"
lines=$(for n in $(seq 1 150); do printf '<p>Строка %s</p>' "$n"; done)
iconv -f windows-1251 -t utf-8 "$edition/p2.html" | tr -d '\r' | sed "s|</body>|$lines</body>|" |
  to_cp1251 > "$work/p2.new"
mv "$work/p2.new" "$edition/p2.html"
wait_for 30 "the page reloaded in place" log_has "^rebuilt: reloaded in place \(pid $first_pid\)$"
wait_for 30 "the long page shown" bash -c "[[ \$(python3 '$here/devtools.py' $port eval 'document.body.innerText') == *'Строка 150'* ]]"
inspector eval 'window.scrollTo(0, 400); "scrolled"' > /dev/null
iconv -f windows-1251 -t utf-8 "$edition/p2.html" | sed 's/Строка 149/Строка сто сорок девять/' |
  iconv -f utf-8 -t windows-1251 > "$work/p2.new"
mv "$work/p2.new" "$edition/p2.html"
wait_for 30 "the second change shown" bash -c "[[ \$(python3 '$here/devtools.py' $port eval 'document.body.innerText') == *'Строка сто сорок девять'* ]]"
[ "$(grep -c "^rebuilt: reloaded in place (pid $first_pid)$" "$work/watch.log")" = 2 ] || fail "the second change was not reloaded in place"
wait_for 10 "the place kept" bash -c "[ \$(python3 '$here/devtools.py' $port eval 'Math.round(window.scrollY)') = 400 ]"
kill -0 "$first_pid" || fail "a page change restarted the book"
title_is "Вторая страница" || fail "the reload changed the page shown"

echo "== a broken save: checked, not rebuilt, the preview stays"
cp "$edition/settings.ini" "$work/settings.good"
sed 's/^Style=1\r$/Style=abc\r/' "$work/settings.good" > "$edition/settings.ini"
wait_for 30 "the checks' verdict" log_has '^not rebuilt: the preview keeps showing the last good book$'
log_has "^$edition/settings.ini:5: error: Style=abc is not a whole number" || fail "the error is not printed"
kill -0 "$first_pid" || fail "a broken save closed the preview"
title_is "Вторая страница" || fail "a broken save changed the page shown"

echo "== a good save: rebuilt and reopened on the page being read, with the new text"
cp "$work/settings.good" "$edition/settings.ini"
iconv -f windows-1251 -t utf-8 "$edition/p2.html" | tr -d '\r' |
  sed 's/Вторая страница/Страница после правки/; s/книга подставляет/книга непременно подставляет/' |
  to_cp1251 > "$work/p2.new"
mv "$work/p2.new" "$edition/p2.html"
wait_for 90 "the rebuilt book reopened" log_has '^rebuilt: reopened on P2 \(pid [0-9]+\)$'
second_pid=$(sed -n 's/^rebuilt: reopened on P2 (pid \([0-9]*\))$/\1/p' "$work/watch.log" | tail -n 1)
[ "$second_pid" != "$first_pid" ] || fail "the same run still shows the book"
! kill -0 "$first_pid" 2>/dev/null || fail "the old run is still going"
wait_for 60 "the new page shown" title_is "Страница после правки"
wait_for 20 "the place kept across the restart" bash -c "[ \$(python3 '$here/devtools.py' $port eval 'Math.round(window.scrollY)') = 400 ]"
text=$(inspector eval 'document.body.innerText')
[[ $text == *"книга непременно подставляет"* ]] || fail "the page shows: $text"
# The old run's close phase removes its working folder; only the new run's stays.
workspaces=$(find "$place/data/kavquill" -maxdepth 1 -name '*temp' | wc -l)
[ "$workspaces" -eq 1 ] || fail "$workspaces working folders in the preview's data: the old run did not close properly"
grep -qx 'Start=P2' "$place/config/Kavquill/Kavquill.conf" || fail "the preview's start page is not P2"
[ "$(md5sum < "$own")" = "$own_before" ] || fail "the author's own reader settings were touched"
[ ! -e "$XDG_DATA_HOME/kavquill" ] || fail "the preview worked in the author's own data folder"

echo "== Ctrl+C: the preview closes and its place goes"
kill -INT "$watcher"
wait_for 30 "the builder to stop" bash -c "! kill -0 $watcher 2>/dev/null"
wait "$watcher" || fail "the builder ended with an error"
watcher=""
! kill -0 "$second_pid" 2>/dev/null || fail "the preview outlived the builder"
[ ! -e "$place" ] || fail "the temporary place is left behind"
log_has '^stopped previewing; the preview is closed$' || fail "no goodbye"
echo "ok"
