#!/usr/bin/env bash
# Builds the Debian package from a finished build folder, checks what it holds and has lintian check
# it (an error or a warning fails), unpacks it into a throw-away root and starts the unpacked program
# there as an installed copy (a read-only program folder, a new home) on a virtual X display: it must
# make the user's shop database in his data folder and say so in a window that the desktop ties to
# the desktop entry, with the program's icon.
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "${xpid:-}" ]; then kill "$xpid" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; false; } || fail "cpack could not build the package"
deb=$(ls "$work"/out/kovra_*_amd64.deb 2>/dev/null | head -n 1 || true)
[ -n "$deb" ] || fail "no kovra_<version>_amd64.deb was made"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/kovra ./usr/lib/kovra/KovraDB ./usr/lib/kovra/KovraPrep ./usr/lib/kovra/KovraNewDB \
    ./usr/lib/kovra/lib/libKovraFrame.so ./usr/lib/kovra/BackGround1.jpg ./usr/lib/kovra/Resources/2.ico \
    ./usr/share/applications/kovra.desktop ./usr/share/icons/hicolor/48x48/apps/kovra.png \
    ./usr/share/icons/hicolor/256x256/apps/kovra.png ./usr/lib/kovra/PrintTemplate/Seal.png \
    ./usr/lib/kovra/PrintTemplate/购进入库单.ini ./usr/lib/kovra/PrintTemplate/购进退出单.ini \
    ./usr/lib/kovra/PrintTemplate/销售出库单.ini ./usr/lib/kovra/PrintTemplate/销售退回单.ini \
    ./usr/share/doc/kovra/copyright ./usr/share/doc/kovra/changelog.gz ./usr/share/doc/kovra/user-guide.html \
    ./usr/share/man/man1/kovra.1.gz; do
  grep -qxF "$f" <<<"$listing" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in fonts-noto-cjk libqt6widgets6 libsqlite3-0 libsodium23 libqt6printsupport6 libqt6charts6; do
  grep -q "$d" <<<"$depends" || fail "the package does not depend on $d: $depends"
done

# lintian warns that it runs as root; its findings are the lines with a tag.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian found errors or warnings"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
entry=$root/usr/share/applications/kovra.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
for line in 'Keywords=进销存;库存;销售;采购;jxc;' 'Name[zh_TW]=Kovra進銷存'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wmclass" ] || fail "the desktop entry has no StartupWMClass"
grep -q '^exec "/usr/lib/kovra/KovraDB"' "$root/usr/bin/kovra" || fail "the launcher does not start /usr/lib/kovra/KovraDB"

# Installed as dpkg leaves it (0755, root's): root, who runs this test, could write the folder, and
# must still get the user's own data folder, as every user does.
[ -f "$root/usr/lib/kovra/installed-copy" ] || fail "the package lacks the installed-copy marker"
home=$work/home
mkdir -p "$home"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
display=:$(head -n 1 "$work/display")
env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
  "$root/usr/lib/kovra/KovraDB" >"$work/run.log" 2>&1 &
pid=$!
shop=$home/.local/share/Kovra/kovraDB.mdb
for _ in $(seq 1 600); do
  [ -f "$shop" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/run.log" >&2; fail "the installed program ended without making $shop"; }
  sleep 0.1
done
[ -f "$shop" ] || fail "no new shop database in the user's data folder after 60 s"

# The message saying so: titled with the program's name, of the entry's window class (the desktop
# finds the entry, its name and icon by it) and with the program's own icon.
box=
for _ in $(seq 1 300); do
  box=$(DISPLAY=$display xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Kovra进销存".*/\1/p' | head -n 1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { DISPLAY=$display xwininfo -root -tree >&2; fail "no window titled Kovra进销存 said that the shop was made"; }
# -len keeps the icon's pixels out of the reading (a pipe into head could end xprop by SIGPIPE, which
# pipefail would turn into a silent failure of the whole test).
props=$(DISPLAY=$display xprop -len 64 -id "$box" WM_CLASS _NET_WM_ICON)
grep -q "^WM_CLASS(STRING) = \".*\", \"$wmclass\"$" <<<"$props" || fail "the window's class is not $wmclass: $props"
grep -q '^_NET_WM_ICON(CARDINAL) = ' <<<"$props" || fail "the window carries no icon: $props"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
kill "$xpid" 2>/dev/null || true
xpid=
# Another account on the PC reads nothing of the shop, even through folders it may pass.
[ "$(stat -c %a "$home/.local/share/Kovra")" = 700 ] || fail "the data folder is not 0700"
[ "$(stat -c %a "$shop")" = 600 ] || fail "the shop file is not 0600"
chmod a+x "$work" "$home"
if runuser -u nobody -- cat "$shop" >/dev/null 2>&1; then fail "user nobody could read the shop file"; fi
users=$(sqlite3 "$shop" "select 用户姓名 from 用户信息表 where 用户编号=1")
[ "$users" = "管理员" ] || fail "the new database has no manager (got '$users')"
[ -z "$(ls -A "$root/usr/lib/kovra" | grep -v -e '^KovraDB$' -e '^KovraPrep$' -e '^KovraNewDB$' -e '^lib$' \
    -e '^BackGround[12].jpg$' -e '^Resources$' -e '^PrintTemplate$' -e '^pinyin_words.tsv$' -e '^installed-copy$')" ] \
  || fail "the program wrote into its installed folder"
echo "package test passed: $(basename "$deb")"
