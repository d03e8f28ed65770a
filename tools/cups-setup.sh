#!/usr/bin/env bash
# Starts the CUPS scheduler when it is not running and makes sure the cups-pdf queue KovraPDF
# exists, writing its PDF files into one known folder. Safe to run again and again. When CUPS cannot
# be had (not installed, no rights), it says so on one line and still succeeds: the test that prints
# through the real queue then reports itself skipped.
set -uo pipefail

queue=KovraPDF
# The queue's own cups-pdf settings (the backend reads cups-pdf-<name>.conf for cups-pdf:/<name>),
# so the system's cups-pdf.conf stays as it is.
conf=/etc/cups/cups-pdf-kovra.conf
out=/var/spool/cups-pdf/kovra
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

give_up() {
  echo "CUPS: $* - the real printer test will be skipped"
  exit 0
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || give_up "not root and no password-less sudo"
  SUDO="sudo -n"
fi
for tool in cupsd lpstat lpadmin cupsenable cupsaccept; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || give_up "$tool is not installed"
done
[ -x /usr/lib/cups/backend/cups-pdf ] && [ -f "$ppd" ] || give_up "cups-pdf is not installed"
export PATH="$PATH:/usr/sbin"

if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  $SUDO mkdir -p /run/cups
  # cupsd forks into the background once it listens.
  $SUDO cupsd >/dev/null 2>&1 || give_up "cupsd does not start"
  for _ in $(seq 1 60); do
    lpstat -r 2>/dev/null | grep -q 'is running' && break
    sleep 0.5
  done
  lpstat -r 2>/dev/null | grep -q 'is running' || give_up "the scheduler did not come up within 30 s"
fi

want_conf="Out $out/\${USER}
AnonDirName $out/ANONYMOUS
Spool /var/spool/cups-pdf/SPOOL
Label 2
TitlePref 1
Grp lp"
if [ "$($SUDO cat "$conf" 2>/dev/null)" != "$want_conf" ]; then
  printf '%s\n' "$want_conf" | $SUDO tee "$conf" >/dev/null || give_up "cannot write $conf"
fi

if ! lpstat -v "$queue" 2>/dev/null | grep -q 'cups-pdf:/kovra'; then
  # lpadmin warns that PPD drivers are deprecated; only a failure is worth showing.
  if ! err=$($SUDO lpadmin -p "$queue" -E -v cups-pdf:/kovra -P "$ppd" 2>&1); then
    give_up "lpadmin cannot create the queue $queue: $err"
  fi
fi
# Ghostscript's own conversion of the job to PostScript leaves text as glyphs without their
# characters; through Cairo the written PDF keeps its text searchable (and readable by pdftotext).
if ! lpoptions -p "$queue" 2>/dev/null | grep -q 'pdftops-renderer-default=pdftocairo'; then
  $SUDO lpadmin -p "$queue" -o pdftops-renderer-default=pdftocairo || give_up "lpadmin cannot set up the queue $queue"
fi
# A queue left stopped by a failed job (or not accepting) would hold every later job.
$SUDO cupsenable "$queue" 2>/dev/null
$SUDO cupsaccept "$queue" 2>/dev/null
echo "CUPS: queue $queue ready, its files in $out"
