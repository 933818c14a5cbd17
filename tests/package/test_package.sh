#!/usr/bin/env bash
# test_package.sh BUILD FIXTURES
# Builds the package with cpack, unpacks it with dpkg-deb -x into a temporary root
# and checks it as an installed program: the files and links where Debian and the
# menu expect them, lintian without errors, and kalvento-cli run from the read-only
# program folder by a user without root rights, with a home of its own: the port
# choice and a COM number given to a device live in that user's data folder, and
# the received readings exported to .xlsx and CSV (libxlsxwriter found at run time).
set -euo pipefail

build=$1
fixtures=$2
work=$(mktemp -d)
chmod 755 "$work"
sim_pid=
cleanup() {
  if [[ -n $sim_pid ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
check() { local what=$1; shift; "$@" || fail "$what"; }

# ---- the package ------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^CPACK_PACKAGE_VERSION:.*=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || version=$(grep -o 'set(CPACK_PACKAGE_VERSION "[^"]*")' "$build/CPackConfig.cmake" | cut -d'"' -f2)
deb="$work/out/kalvento_${version}_$(dpkg --print-architecture).deb"
check "package $deb" test -f "$deb"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in opt/kalvento/kalvento opt/kalvento/kalvento-cli opt/kalvento/kalvento-sim \
         opt/kalvento/HTML_Help/Kalvento_Help_D.html usr/share/applications/kalvento.desktop \
         usr/share/icons/hicolor/48x48/apps/kalvento.png usr/share/icons/hicolor/256x256/apps/kalvento.png \
         usr/share/doc/kalvento/copyright usr/share/doc/kalvento/changelog.gz usr/share/doc/kalvento/README.md; do
  check "file /$f in the package" test -s "$root/$f"
done
for p in kalvento kalvento-cli kalvento-sim; do
  check "/usr/bin/$p links to /opt/kalvento/$p" test "$(readlink "$root/usr/bin/$p")" = "/opt/kalvento/$p"
done
check "no mes/ in the read-only program folder" test ! -e "$root/opt/kalvento/mes"
grep -qx 'Categories=Utility;' "$root/usr/share/applications/kalvento.desktop" || fail "menu category"
grep -qx 'Icon=kalvento' "$root/usr/share/applications/kalvento.desktop" || fail "menu icon"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6serialport6 libxlsxwriter4; do
  [[ $depends == *"$lib"* ]] || fail "Depends names $lib: $depends"
done
if ldd "$root/opt/kalvento/kalvento" | grep -q 'not found'; then fail "libraries of kalvento"; fi

if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
  cat "$work/lintian.log"
else
  echo "lintian missing (scripts/install-deps): not checked"
fi

# ---- a user without root rights --------------------------------------------
home="$work/home"
mkdir -p "$home"
# What that user reads comes from the work folder: the checkout may lie where
# only root may enter (a clone under /root or in a mode-700 folder).
cp "$fixtures/readings.txt" "$work/readings.txt"
chmod 644 "$work/readings.txt"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod -R a-w "$root/opt/kalvento" # dpkg made it root's; an ordinary user's copy is made read-only
fi
run() { "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
cli="$root/opt/kalvento/kalvento-cli"
userdata="$home/.local/share/kalvento"

# The simulator stands in for a gauge on /dev/ttyACM0; its pty link is the user's.
# Started without the function, so that $! is the simulator itself (setpriv and env
# exec it) and the clean-up stops it, not a subshell that leaves it running.
"${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  "$root/opt/kalvento/kalvento-sim" tembo-st --from "$work/readings.txt" --end --pause 300 --link "$home/ttyACM0" \
  >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [[ -e $home/ttyACM0 ]] && break; sleep 0.1; done
check "simulator link" test -e "$home/ttyACM0"

out=$(run "$cli" ports --assign 5 "$home/ttyACM0") || fail "ports --assign: $out"
echo "$out"
check "COM5 in the user's data folder" test -L "$userdata/ports/COM5"
check "nothing in the program folder" test ! -e "$root/opt/kalvento/ports"
run "$cli" ports | grep -E '^  COM5 +'"$userdata"'/ports/COM5 +vorhanden$' >/dev/null || fail "listing of COM5"

# An administrator's default in the program folder, the user's own choice first.
printf ' 3\r\n' >"$root/opt/kalvento/Port.txt"
printf ' 5\r\n' >"$home/Port.txt.user"
mkdir -p "$userdata" && cp "$home/Port.txt.user" "$userdata/Port.txt"
[[ $(id -u) -eq 0 ]] && chown -R 65534:65534 "$home"
run "$cli" transfer tembo-st -o "$home/readings.mes" >"$work/transfer.log" 2>&1 || { cat "$work/transfer.log"; fail "transfer on the user's COM5"; }
cmp "$home/readings.mes" "$fixtures/readings.mes" || fail "readings received"

# The received readings exported for a spreadsheet by the installed tool.
run "$cli" stats "$home/readings.mes" --xlsx "$home/readings.xlsx" --csv "$home/readings.csv" >"$work/stats.log" 2>&1 ||
  { cat "$work/stats.log"; fail "stats with --xlsx and --csv"; }
[[ $(head -c 2 "$home/readings.xlsx") == PK ]] || fail "readings.xlsx is a workbook"
[[ $(head -c 17 "$home/readings.csv") == $'\xef\xbb\xbf'"Block;Nr;Wert;" ]] || fail "readings.csv"

# Without the user's file the administrator's COM3 counts, which leads nowhere here.
rm "$userdata/Port.txt"
if run "$cli" transfer tembo-st >"$work/transfer3.log" 2>&1; then fail "COM3 from the program folder's Port.txt"; fi
grep -q 'ttyS2' "$work/transfer3.log" || { cat "$work/transfer3.log"; fail "the program folder's Port.txt is read"; }
echo "package test passed: $deb"
