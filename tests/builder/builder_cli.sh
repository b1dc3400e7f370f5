#!/usr/bin/env bash
# The builder's command line as an author meets it: the README's command in the build tree, an
# installed builder with the shell beside it, and a builder that finds no shell.
#   builder_cli.sh BUILDER SHELL EDITIONS_DIR
set -euo pipefail
builder=$1 shell=$2 editions=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
fresh_edition() { # name -> a copy of the minimal edition without its identifier
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1"
  find "$editions/minimal" -maxdepth 1 -type f ! -name edition.id -exec cp {} "$work/$1/" \;
}

echo "== the README's command in the build tree (no --shell)"
fresh_edition book-a
"$builder" "$work/book-a" -o "$work/a.book" > "$work/a.out" 2> "$work/a.err" ||
  { cat "$work/a.out" "$work/a.err"; fail "the build failed"; }
cat "$work/a.out"
id=$(tr -d '\n' < "$work/book-a/edition.id")
[[ $id =~ ^zelyonyy-podokonnik-[0-9a-f]{6}$ ]] || fail "identifier $id is not the title in Latin letters"
grep -qxF "wrote $work/book-a/edition.id: edition $id (keep it with the edition: readers' bookmarks and notes follow it)" "$work/a.out" ||
  fail "the new identifier $id is not said on the console"
grep -qxF "wrote $work/a.book (edition $id)" "$work/a.out" || fail "the book is not reported"
"$builder" --list "$work/a.book" | grep -qxF "edition $id" || fail "the book does not carry edition $id"
cmp -n "$(stat -c %s "$shell")" "$shell" "$work/a.book" || fail "the book does not begin with the shell program"

echo "== progress: on a terminal only"
grep -q "packing the book" "$work/a.err" && fail "progress written where no terminal reads it"
fresh_edition book-p
script -qec "'$builder' '$work/book-p' -o '$work/p.book'" /dev/null > "$work/p.tty" || { cat "$work/p.tty"; fail "the build on a terminal failed"; }
grep -q "packing the book: 100% of 0.0 MB" "$work/p.tty" || { cat -A "$work/p.tty"; fail "no progress on a terminal"; }

echo "== installed: the shell beside the builder"
mkdir -p "$work/bin"
cp "$builder" "$work/bin/kavquill-build"
ln "$shell" "$work/bin/kavquill" 2>/dev/null || cp "$shell" "$work/bin/kavquill"
fresh_edition book-b
"$work/bin/kavquill-build" "$work/book-b" -o "$work/b.book" > /dev/null || fail "the installed builder failed"
cmp -n "$(stat -c %s "$shell")" "$shell" "$work/b.book" || fail "the installed builder packed another shell"

echo "== no shell to find: nothing is written"
mkdir -p "$work/lonely"
cp "$builder" "$work/lonely/kavquill-build"
fresh_edition book-c
if "$work/lonely/kavquill-build" "$work/book-c" -o "$work/c.book" > "$work/c.out" 2> "$work/c.err"; then
  fail "a build without a shell succeeded"
fi
cat "$work/c.err"
grep -qF "kavquill-build: cannot find the shell program kavquill (looked at $work/lonely/kavquill, $work/src/kavquill); give it with --shell PATH" "$work/c.err" ||
  fail "the places looked at are not named"
[ ! -e "$work/book-c/edition.id" ] || fail "edition.id was written although no book could be"
[ ! -e "$work/c.book" ] || fail "a book was written"
"$work/lonely/kavquill-build" "$work/book-c" -o "$work/c.book" --shell "$shell" > /dev/null || fail "--shell did not help"

echo "== a failing check: nothing is written"
fresh_edition book-d
rm "$work/book-d/p1.html"
if "$builder" "$work/book-d" -o "$work/d.book" > /dev/null 2> "$work/d.err"; then fail "a build without p1 succeeded"; fi
[ ! -e "$work/book-d/edition.id" ] || fail "edition.id was written before the checks passed"
[ ! -e "$work/d.book" ] || fail "a book was written"
echo "== --check alone: findings and the exit status, nothing built or written"
fresh_edition book-e
"$builder" --check --strict "$work/book-e" > "$work/e.out" 2>&1 || { cat "$work/e.out"; fail "a clean edition fails --check"; }
grep -qxF "$work/book-e: ready to build" "$work/e.out" || fail "--check does not say the edition is ready"
printf '<html><body><a href="p1">1</a></body></html>\r\n' > "$work/book-e/p9.html"
"$builder" --check "$work/book-e" > "$work/e.out" 2> "$work/e.err" || fail "a warning alone fails --check"
grep -qxF "$work/book-e/p9.html: warning: no link leads here from the start page p1.html [unreached]" "$work/e.err" ||
  { cat "$work/e.err"; fail "the warning is not printed"; }
if "$builder" --check --strict "$work/book-e" > /dev/null 2> "$work/e.err"; then fail "--strict let a warning pass"; fi
grep -qxF "1 problem(s) under --strict" "$work/e.err" || fail "--strict does not count the warning"
grep -qxF "$work/book-e/p9.html: error: no link leads here from the start page p1.html [unreached]" "$work/e.err" ||
  { cat "$work/e.err"; fail "under --strict the finding is not called an error"; }
printf '; kavquill-build: accept unreached\r\n' >> "$work/book-e/settings.ini"
"$builder" --check --strict "$work/book-e" > "$work/e.out" 2>&1 || { cat "$work/e.out"; fail "an accepted finding fails --strict"; }
[ ! -e "$work/book-e/edition.id" ] || fail "--check wrote edition.id"
echo "== what a newcomer meets: findings alone on stderr, a link to nothing, no display for --watch"
fresh_edition book-f
sed -i 's/^Style=1\r$/Style=abc\r/' "$work/book-f/settings.ini"
ln -s "$work/nowhere.html" "$work/book-f/p99.html"
if "$builder" --check "$work/book-f" > /dev/null 2> "$work/f.err"; then fail "a settings error passed --check"; fi
grep -v -e "^$work/book-f/[^:]*\(:[0-9]*\)\?: \(error\|warning\): " -e '^[0-9]* error(s)$' "$work/f.err" &&
  fail "lines that are no findings among the findings"
grep -qxF "$work/book-f/p99.html: error: a symbolic link to $work/nowhere.html, which does not exist: the book would be without it" "$work/f.err" ||
  { cat "$work/f.err"; fail "the dangling link is not said for what it is"; }
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$builder" --watch "$work/book-e" --shell "$shell" > "$work/w.out" 2>&1; then
  fail "--watch without a display did not stop"
fi
grep -q "there is no display here" "$work/w.out" || { cat "$work/w.out"; fail "--watch does not say it has no display"; }
grep -q "^opened" "$work/w.out" && fail "--watch claims to have opened a book without a display"
echo "== --init: a starter edition that builds under --strict"
"$builder" --init "$work/Новая книга" --title "Чайная книжка" > "$work/i.out" || fail "--init failed"
cat "$work/i.out"
id=$(tr -d '\n' < "$work/Новая книга/edition.id")
[[ $id =~ ^chaynaya-knizhka-[0-9a-f]{6}$ ]] || fail "the starter's identifier $id is not its title in Latin letters"
grep -qF "(edition $id)" "$work/i.out" || fail "--init does not say the identifier"
# The commands it suggests work as pasted, whatever the folder is called.
hint=$(sed -n 's/^make the book: *kavquill-build //p' "$work/i.out")
eval "set -- $hint"
[ "$#" = 3 ] && [ "$1" = "$work/Новая книга" ] || fail "the suggested command does not name the folder whole: $hint"
"$builder" "$work/Новая книга" -o "$work/i.book" --strict > "$work/i.build" 2>&1 || { cat "$work/i.build"; fail "the starter edition does not build under --strict"; }
"$builder" --list "$work/i.book" | grep -qE '^#23 +P2 ' || fail "the starter book has no second page"
if "$builder" --init "$work/Новая книга" > /dev/null 2>&1; then fail "--init wrote into a folder that holds an edition"; fi
echo "ok"
