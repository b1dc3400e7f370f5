#!/usr/bin/env bash
# The packages the builder tells authors to pass on to their readers cover every library the shell
# program links, and every library the modules it carries link: each library's file, found as the
# system's loader finds it, belongs to a listed package (or to the C and C++ runtime every Linux
# system has). Needs Debian's dpkg.
#   reader_packages.sh BUILDER SHELL EDITIONS_DIR [MODULE...]
set -euo pipefail
builder=$1 shell=$2 editions=$3
shift 3
modules=("$@")
command -v dpkg > /dev/null || { echo "no dpkg here: nothing to compare with"; exit 77; }
# A sanitizer build's shell links the sanitizers' runtimes; no reader is given such a shell.
if readelf -d "$2" | grep -qE "NEEDED.*\[lib(a|ub|t)san\.so"; then
  echo "the shell is a sanitizer build: readers never get it"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$builder" "$editions/minimal" -o "$work/book" --shell "$shell" > "$work/out"
cat "$work/out"
grep -qE "^readers open this book on Linux \(x86_64\) with Qt 6\.[0-9]+ or newer" "$work/out" || fail "no system named"
packages=$(sed -n 's/^  sudo apt install //p' "$work/out")
[ -n "$packages" ] || fail "no apt command printed after the build"

for package in $packages; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed" ||
    fail "$package is listed for readers but is no installed Debian package here"
done

base="libc6 libstdc++6 libgcc-s1"
# dpkg knows some files by their path before /lib moved under /usr.
owner_of() { # file
  local path
  for path in "$1" "${1#/usr}"; do
    if dpkg -S "$path" > "$work/owner" 2>/dev/null; then
      sed -n '1s/:.*//p' "$work/owner"
      return
    fi
  done
}
for soname in $(for program in "$shell" "${modules[@]}"; do
  readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
done | sort -u); do
  file=$(ldconfig -p | awk -v so="$soname" '$1 == so && !found { print $NF; found = 1 }')
  [ -n "$file" ] || fail "the loader does not find $soname"
  owner=$(owner_of "$(readlink -f "$file")")
  [ -n "$owner" ] || fail "no package owns $file"
  case " $packages $base " in
    *" $owner "*) echo "$soname: $owner" ;;
    *) fail "$soname comes from $owner, which readers are not told to install" ;;
  esac
done
echo "ok"
