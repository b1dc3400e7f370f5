#!/usr/bin/env bash
# Runs a command beside a CUPS server of its own, whose default printer "PDF" writes every job as a
# PDF file, so that a test can read what was printed.
#   with-cups.sh COMMAND [ARGS...]
# The command gets CUPS_SERVER (the server's socket) and KVQ_PRINT_OUT (the folder the printed file
# lands in: each job replaces job.pdf there). The server, its configuration, spool and output live in
# a folder of their own, removed at the end; nothing of a print system already on the machine is
# used or changed, and the server started here is stopped again.
#
# The printer is the print system's generic PDF printer: the job's PDF passes through unchanged, so
# its text can be read back. (The virtual PDF printer that re-renders jobs through Ghostscript loses
# the text layer of Cyrillic and of some Latin letters.)
# cupsd is started as root, as on the build machines; exits 77 (skipped) otherwise.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "with-cups: the print server is started as root; skipped"
  exit 77
fi
cupsd=/usr/sbin/cupsd
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
for needed in "$cupsd" "$ppd" /usr/lib/cups/filter/pdftopdf; do
  [ -e "$needed" ] || { echo "with-cups: $needed is missing (run scripts/install)"; exit 1; }
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/kvq-cups.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

# The filters run as lp and must reach the spool; the rest stays root's.
chmod 755 "$dir"
mkdir -p "$dir"/{spool,cache,state,log,out}
mkdir -p "$dir/spool/tmp"
chgrp lp "$dir/spool" "$dir/spool/tmp"
chmod 710 "$dir/spool"
chmod 1770 "$dir/spool/tmp"

cat > "$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
LogLevel info
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
SystemGroup root
User lp
Group lp
CONF

"$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" &
pid=$!
export CUPS_SERVER="$dir/cups.sock"
for _ in $(seq 1 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 "$pid" 2>/dev/null || { cat "$dir/log/error_log" 2>/dev/null; echo "with-cups: cupsd ended"; exit 1; }
  sleep 0.1
done
lpstat -r | grep -q "is running" || { cat "$dir/log/error_log"; echo "with-cups: cupsd does not answer"; exit 1; }

lpadmin -p PDF -v "file://$dir/out/job.pdf" -P "$ppd" -E 2>/dev/null
lpadmin -d PDF
export KVQ_PRINT_OUT="$dir/out"

status=0
"$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- CUPS log"
  tail -n 40 "$dir/log/error_log" || true
fi
exit "$status"
