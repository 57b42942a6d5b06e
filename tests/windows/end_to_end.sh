#!/usr/bin/env bash
# tests/windows/end_to_end.sh BUILD_DIR RELEASE_DIR VERSION TEST_KEY
#
# The Windows release tried as a user would, under 64-bit Wine in a fresh
# prefix of its own (BUILD_DIR/end-to-end/prefix), on the X display that
# DISPLAY names:
#   1. Tridano-Setup-VERSION.exe /S installs into the user's local programs
#      folder: files, Start-menu entry, .tdn association, uninstall entry;
#   2. the installed tridano-cli.exe computes the worked examples;
#   3. it writes a project's report, which this machine's pdftotext reads back,
#      and the program's window exports the same report (export_driver.exe);
#   4. the installed tridano.exe, started as the .tdn association says,
#      opens the project named on its command line: its window shows the
#      file's name;
#   5. downloads that must be refused (a tampered, cut-off or unsafe archive,
#      a bad Content-Length, a signed file that is no ZIP) leave the
#      installation as it was; then the update: update_driver.exe presses
#      "Update Now" in the program's window against a local HTTPS server
#      (certificate authority trusted
#      through TRIDANO_UPDATE_CA_FILE) serving an archive of this build signed
#      with TEST_KEY; Wine's own cmd.exe runs the update.bat that the program
#      wrote, which replaces tridano.exe and _internal and starts the new
#      program. Wine has no timeout.exe: the test puts its own stand-in
#      (tests/windows/timeout.cpp) into the prefix's system32 folder;
#   6. uninstall.exe /S leaves no program file and keeps the user's project;
#   7. the same in a folder whose name the ANSI code page cannot hold: the
#      install, a report with the bundled font (and with a Segoe UI or an
#      Arial in the system's font folder, which come first), the update, the
#      uninstall.
# Every wait is for a condition, with a bound. Ends with "N passed, N failed".
set -uo pipefail
build=$(cd "$1" && pwd)
release=$(cd "$2" && pwd)
version=$3
test_key=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
src=$(cd "$(dirname "$0")/../.." && pwd)

work=$build/end-to-end
rm -rf "$work"
mkdir -p "$work/pki" "$work/www"
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all,err+virtual
export WINEDLLOVERRIDES="mscoree,mshtml="
# Without address randomisation, as wine-run starts Wine: a randomised heap
# would now and then lie over the fixed address of a process's shared user
# data, and Wine would fail to set the process up.
wine_loader=(setarch x86_64 -R /usr/lib/wine/wine64)

passed=0
failed=0
check() { # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAILED: $name"
    failed=$((failed + 1))
    return 1
  fi
}
wait_for() { # wait_for SECONDS COMMAND...: true as soon as COMMAND holds
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
# Waits until every program of the prefix has ended.
wine_idle() { timeout 180 wineserver -w; }
# Every Windows program runs with a bound: a fault that opens a message box
# would otherwise wait for a click.
win() { timeout 120 "$wine" "$@" 2>>"$work/wine.log" | tr -d '\r'; }
window_named() { xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\""; }
server_pid=""
finish() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  echo "end to end: $passed passed, $failed failed"
}
trap finish EXIT

# One program keeps the prefix's session (and Wine's own services, which
# would otherwise hold the output pipes of the commands below) running.
# The command run to its end after it makes sure that the session and its
# services are up, started without the output pipe of anything else.
keep_session() {
  "$wine" "$build/tests/timeout.exe" /t 3600 </dev/null >/dev/null 2>&1 &
  timeout 120 "$wine" cmd /c exit </dev/null >/dev/null 2>&1
}

echo "--- a fresh Wine prefix"
timeout 300 "${wine_loader[@]}" wineboot -i >>"$work/wine.log" 2>&1
wine_idle
# From here on every program starts through the build's wine-run, in this
# prefix: it starts again a program that Wine failed to set up, and only such
# a one.
export TRIDANO_WINEPREFIX=$WINEPREFIX
wine=$build/wine-run
keep_session

echo "--- 1. silent install"
# Wine waits for the installer, which starts nothing else.
timeout 120 "$wine" "$release/Tridano-Setup-$version.exe" /S >>"$work/wine.log" 2>&1
local_app_data=$(win cmd /c 'echo %LOCALAPPDATA%')
app_data=$(win cmd /c 'echo %APPDATA%')
inst_win="$local_app_data\\Programs\\Tridano"
inst=$(win winepath.exe -u "$inst_win")
inst=${inst%/}
start_menu=$(win winepath.exe -u "$app_data\\Microsoft\\Windows\\Start Menu\\Programs")
for f in tridano.exe tridano-cli.exe uninstall.exe _internal/logo.ico _internal/logo.png \
  _internal/formating.png _internal/DejaVuSans.ttf _internal/DejaVuSans-Bold.ttf; do
  check "installed $f" test -f "$inst/$f"
done
check "Start-menu entry" test -f "$start_menu/Tridano.lnk"
# Installed again over an earlier update's whole unpack: the unpack belongs
# to another version and goes, so that the next start does not complete it
# over this one.
mkdir -p "$inst/temp_update/_internal"
echo old >"$inst/temp_update/tridano.exe"
echo old >"$inst/update.zip"
timeout 120 "$wine" "$release/Tridano-Setup-$version.exe" /S >>"$work/wine.log" 2>&1
check "an installation removes what an unfinished update left" \
  bash -c '[ ! -e "$1/temp_update" ] && [ ! -e "$1/update.zip" ] && [ -f "$1/tridano.exe" ]' - "$inst"
reg_value() { win reg query "$1" /ve; }
check ".tdn belongs to Tridano.Project" \
  bash -c '[[ "$1" == *Tridano.Project* ]]' - "$(reg_value 'HKCU\Software\Classes\.tdn')"
check ".tdn opens in the installed tridano.exe" \
  bash -c '[[ "$1" == *"$2\\tridano.exe\" \"%1\""* ]]' - \
  "$(reg_value 'HKCU\Software\Classes\Tridano.Project\shell\open\command')" "$inst_win"
uninstall_entry=$(win reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tridano')
check "uninstall entry" bash -c '[[ "$1" == *uninstall.exe* && "$1" == *"$2"* ]]' - \
  "$uninstall_entry" "$version"

echo "--- 2. tridano-cli.exe computes the worked examples"
cli() { win "$inst_win\\tridano-cli.exe" "$@"; }
same_cells() { # same_cells JSON_GOT JSON_EXPECTED
  python3 -c 'import json,sys; sys.exit(json.loads(sys.argv[1]) != json.loads(sys.argv[2]))' "$1" "$2"
}
check "3-Phase kW" same_cells \
  "$(cli calc --from Source --to Load --power 100 --size 95 --json)" \
  '["Source","Load","3-Phase","400.0","0.8","100.0 kW","180.42","1"," 95 Copper/XLPE","0.347","50.0","3.13","0.78","Multi-Core","Flat"]'
check "3-Phase kVA" same_cells \
  "$(cli calc --from Source --to Load --power 100 --unit kVA --size 95 --json)" \
  '["Source","Load","3-Phase","400.0","0.8","100.0 kVA","144.34","1"," 95 Copper/XLPE","0.347","50.0","2.50","0.63","Multi-Core","Flat"]'
check "1-Phase aluminium trefoil" same_cells \
  "$(cli calc --from Source --to Load --phase 1-Phase --voltage 230 --power 5 --unit kVA --pf 0.9 \
    --core Single-Core --material Aluminium --size 16 --insulation PVC --formation Trefoil \
    --length 30 --runs 2.7 --json)" \
  '["Source","Load","1-Phase","230.0","0.9","5.0 kVA","21.74","2"," 16 Aluminium/PVC","3.283","30.0","1.07","0.47","Single-Core","Trefoil"]'
check "typed figure" same_cells \
  "$(cli calc --from Source --to Load --power 100 --size 95 --mv-amp 0.9570 --length 120 --runs 2 --json)" \
  '["Source","Load","3-Phase","400.0","0.8","100.0 kW","180.42","2"," 95 Copper/XLPE","0.957","120.0","10.36","2.59","Multi-Core","Flat"]'

echo "--- 3. a report written on Windows, read back here"
projects=$work/projects
mkdir -p "$projects"
projects_win="Z:${projects//\//\\}"
cli add "$projects_win\\plant.tdn" --project "Velmora Ωmega" --from Source --to Load --power 100 \
  --size 95 >/dev/null
cli report "$projects_win\\plant.tdn" -o "$projects_win\\plant.pdf" >/dev/null
report_text=$(pdftotext -enc UTF-8 "$projects/plant.pdf" - 2>/dev/null)
check "report totals" bash -c '[[ "$1" == *"Total VD: 3.13 V (0.78%)"* ]]' - "$report_text"
check "report project in Unicode" bash -c '[[ "$1" == *"Project: Velmora Ωmega"* ]]' - "$report_text"
check "report prints Ω with the bundled DejaVu Sans" \
  bash -c 'pdffonts "$1" | grep -q DejaVuSans' - "$projects/plant.pdf"
# The same report exported from the program's window: export_driver.exe,
# put beside the installed program for the run (the report takes its font
# from the program's own folder), loads the project with "Load Project" and
# presses "Export PDF Report".
cp "$build/tests/export_driver.exe" "$inst/export_driver.exe"
timeout 120 "$wine" "$inst_win\\export_driver.exe" "$inst_win" "$projects_win\\plant.tdn" \
  "$projects_win\\window.pdf" >>"$work/wine.log" 2>&1
export_status=$?
rm -f "$inst/export_driver.exe"
check "the window exported the report (status $export_status)" test "$export_status" -eq 0
without_date() { pdftotext -enc UTF-8 "$1" - 2>/dev/null | sed -E 's/Date: [0-9-]+ [0-9:]+/Date: -/'; }
window_text=$(without_date "$projects/window.pdf")
check "the window's report reads as the command line's, but for the date" \
  bash -c '[ -n "$1" ] && [ "$1" = "$2" ]' - "$window_text" "$(without_date "$projects/plant.pdf")"
check "the window's report holds the totals and the project in Unicode" \
  bash -c '[[ "$1" == *"Total VD: 3.13 V (0.78%)"* && "$1" == *"Project: Velmora Ωmega"* ]]' - \
  "$window_text"
check "project file has CR LF line ends" \
  python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); sys.exit(not (b"\r\n" in d and d.count(b"\n") == d.count(b"\r\n")))' \
  "$projects/plant.tdn"

echo "--- 4. a .tdn opened on the installed program's command line"
# Wine's ShellExecute reads only the machine-wide classes, not the user's
# (HKCU\Software\Classes) that Windows merges in: the test runs the command
# that the association registered (checked above), as Explorer would.
"$wine" "$inst_win\\tridano.exe" "$projects_win\\plant.tdn" >>"$work/wine.log" 2>&1 &
disown
check "the installed window shows the opened file" wait_for 90 window_named "Tridano - plant.tdn"
wineserver -k 2>/dev/null
wine_idle
keep_session

echo "--- 5. the update through Wine's cmd.exe"
pki=$work/pki
www=$work/www
(
  cd "$pki"
  # RSA keys: Wine's certificate chain check refuses an ECDSA signature whose
  # r or s is shorter than the curve's 32 bytes (about one signature in 128),
  # which Windows accepts.
  key=(-newkey rsa:2048 -nodes)
  openssl req -x509 "${key[@]}" -keyout ca.key -out ca.pem -days 2 -subj "/CN=Tridano test CA"
  # Schannel's check against a CA file matches host names, not IP addresses.
  openssl req -new "${key[@]}" -keyout server.key -out server.csr -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost"
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem \
    -days 2 -copy_extensions copy
) >>"$work/pki.log" 2>&1
# The new version: this build with its version number raised in place (every
# digit made a 9, so the text keeps its length) in tridano.exe
# and tridano-cli.exe, a marker in _internal, and a tridano.exe that differs
# from the installed one in its trailing bytes too.
new_version=$(printf '%s' "$version" | tr 0-8 9)
[ "$new_version" != "$version" ] || { echo "no newer version of the same length than $version"; exit 1; }
new=$work/new
cp -r "$build/tridano" "$new"
python3 - "$version" "$new_version" "$new/tridano.exe" "$new/tridano-cli.exe" <<'EOF_PY' || exit 1
import sys
old, new = (v.encode("utf-16-le") for v in sys.argv[1:3])
for path in sys.argv[3:]:
    data = open(path, "rb").read()
    if old not in data:
        sys.exit(f"{path} holds no version text {sys.argv[1]}")
    open(path, "wb").write(data.replace(old, new))
EOF_PY
echo "new version" >"$new/_internal/new-version.txt"
printf 'tridano update test' >>"$new/tridano.exe"
(cd "$new" && zip -q -r -X "$www/tridano-$new_version.zip" tridano.exe tridano-cli.exe _internal)
minisign -S -s "$test_key" -m "$www/tridano-$new_version.zip" -x "$www/tridano-$new_version.zip.minisig" \
  -t "tridano $new_version" >>"$work/pki.log" 2>&1
minisign -R -s "$test_key" -p "$work/test.pub" >>"$work/pki.log" 2>&1
public_key=$(sed -n 2p "$work/test.pub")
exec 3< <(python3 "$src/tests/update_server.py" "$pki/server.pem" "$pki/server.key" "$www" "$work/requests.log")
server_pid=$!
read -r -t 30 port <&3
# announce PATH SIGNATURE_FILE: the manifest offers the new version at
# https://localhost:PORT/PATH with that signature.
announce() {
  python3 - "$new_version" "https://localhost:$port/$1" "$2" >"$www/version.json" <<'EOF'
import json, sys
version, url, signature_file = sys.argv[1:4]
print(json.dumps({"tridano": {"version": version, "url": url,
                              "signature": open(signature_file, encoding="utf-8").read()}}))
EOF
}
cp "$build/tests/timeout.exe" "$WINEPREFIX/drive_c/windows/system32/timeout.exe"

# Downloads that must be refused, each with the error box and with the
# installation left as it was: nothing unpacked, no script, the program
# unchanged. (The refused download itself stays as update.zip, on every
# platform, until the next download or the uninstall.)
sign() {
  minisign -S -s "$test_key" -m "$1" -x "$1.minisig" -t "tridano $new_version" >>"$work/pki.log" 2>&1
}
zip_good=$www/tridano-$new_version.zip
cp "$zip_good" "$www/tampered.zip"
printf 'x' >>"$www/tampered.zip"
cp "$zip_good.minisig" "$www/tampered.zip.minisig"
echo "not an archive" >"$www/text.zip"
sign "$www/text.zip"
python3 - "$www/unsafe.zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("tridano.exe", "x")
    z.writestr("_internal/a.txt", "x")
    z.writestr("../escaped.txt", "evil")
EOF
sign "$www/unsafe.zip"
cp "$inst/tridano.exe" "$work/installed.exe"
changes() { # what a refused download left or changed in the installation
  local f
  for f in update.bat temp_update ../escaped.txt; do
    [ ! -e "$inst/$f" ] || printf '%s ' "$f"
  done
  cmp -s "$inst/tridano.exe" "$work/installed.exe" || printf 'tridano.exe '
}
# press_update_now: update_driver.exe presses "Update Now" in the
# installation at $inst_win, against the test's server and authority.
press_update_now() {
  TRIDANO_UPDATE_URL="https://localhost:$port/files/version.json" \
    TRIDANO_UPDATE_CA_FILE="Z:${pki//\//\\}\\ca.pem" \
    timeout 180 "$wine" "Z:${build//\//\\}\\tests\\update_driver.exe" "$inst_win" "$public_key"
}
refused() { # refused LABEL PATH SIGNATURE_FILE
  announce "$2" "$3"
  local out status
  out=$(press_update_now 2>&1)
  status=$?
  echo "$out" >>"$work/driver.log"
  check "$1: refused with the error box" \
    bash -c '[ "$1" -eq 1 ] && [[ "$2" == *"update_driver: Error: Update failed: "* ]]' \
    - "$status" "$out" || echo "  status $status: $out"
  local changed
  changed=$(changes)
  check "$1: the installation is as it was (changed: $changed)" test -z "$changed"
  wineserver -k 2>/dev/null
  wine_idle
  keep_session
}
refused "a tampered archive" "files/tampered.zip" "$www/tampered.zip.minisig"
refused "a cut-off download" "truncated/tridano-$new_version.zip" "$zip_good.minisig"
refused "a bad Content-Length" "badlength/tridano-$new_version.zip" "$zip_good.minisig"
refused "a signed file that is no ZIP" "files/text.zip" "$www/text.zip.minisig"
refused "an archive with an unsafe name" "files/unsafe.zip" "$www/unsafe.zip.minisig"
announce "files/tridano-$new_version.zip" "$zip_good.minisig"
manifest_requests() { grep -c '^/files/version.json$' "$work/requests.log" 2>/dev/null || echo 0; }
# update_installation: "Update Now" in the installation at $inst_win, and
# what update.bat leaves there.
update_installation() {
  echo "old" >"$inst/_internal/old-version.txt"
  local requests_before driver_status
  requests_before=$(manifest_requests)
  press_update_now >>"$work/driver.log" 2>&1
  driver_status=$?
  check "the window downloaded, verified and handed over to update.bat (status $driver_status)" \
    test "$driver_status" -eq 0 || cat "$work/driver.log"
  installed() {
    [ ! -e "$inst/update.bat" ] && [ ! -e "$inst/temp_update" ] && [ ! -e "$inst/update.zip" ] &&
      cmp -s "$inst/tridano.exe" "$new/tridano.exe"
  }
  check "update.bat replaced the program and cleaned up" wait_for 60 installed
  check "the new _internal came in whole" test -f "$inst/_internal/new-version.txt"
  check "nothing of the old _internal is left" test ! -e "$inst/_internal/old-version.txt"
  # The driver asked once; the new program asks again as it starts.
  new_program_checked() { [ "$(manifest_requests)" -ge $((requests_before + 2)) ]; }
  check "the new program started and checked for updates" wait_for 60 new_program_checked
  check "the new program's window is open" wait_for 60 window_named "Tridano"
  check "the installed tridano-cli.exe is the new version" \
    test "$(cli --version)" = "tridano-cli $new_version"
  # The installer wrote the version it installed; the new program puts its own in.
  entry_version() {
    win reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tridano' \
      /v DisplayVersion | grep -q "REG_SZ *$new_version\$"
  }
  check "the uninstall entry shows the new version" wait_for 60 entry_version
  wineserver -k 2>/dev/null
  wine_idle
  keep_session
}
update_installation

echo "--- 6. silent uninstall"
echo '{"table_data": []}' >"$inst/my project.tdn"
# The uninstaller runs on from a copy of itself in the temporary folder; it
# removes its entry in the list of installed programs last.
timeout 120 "$wine" "$inst_win\\uninstall.exe" /S >>"$work/wine.log" 2>&1
uninstalled() {
  ! "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tridano' \
    >/dev/null 2>&1
}
check "the uninstaller ran to its end" wait_for 120 uninstalled
left=$(cd "$inst" 2>/dev/null && find . -mindepth 1 | sort | tr '\n' ' ')
check "no program file is left (left: $left)" test "$left" = "./my project.tdn "
check "the Start-menu entry is gone" test ! -e "$start_menu/Tridano.lnk"
check "the association is gone" bash -c '! "$1" reg query "HKCU\Software\Classes\Tridano.Project" >/dev/null 2>&1' - "$wine"

echo "--- 7. an installation in a folder named outside the ANSI code page"
# Paths that the ANSI functions cannot name: the archive and the script are
# opened by their wide names, the report's bundled font by its short name.
# No blank in it: Wine would quote the argument, and the installer takes /D=
# only unquoted.
inst_win="$local_app_data\\Программы-Ω\\Tridano"
timeout 120 "$wine" "$release/Tridano-Setup-$version.exe" /S "/D=$inst_win" >>"$work/wine.log" 2>&1
inst=$(win winepath.exe -u "$inst_win")
inst=${inst%/}
check "installed into the folder given" test -f "$inst/tridano.exe"
cli add "$projects_win\\Ωmega.tdn" --project "Ωmega" --from Source --to Load --power 100 \
  --size 95 >/dev/null
cli report "$projects_win\\Ωmega.tdn" -o "$projects_win\\Ωmega.pdf" >/dev/null
check "report from there prints Ω with the bundled DejaVu Sans" \
  bash -c 'pdftotext -enc UTF-8 "$1" - | grep -q "Project: Ωmega" && pdffonts "$1" | grep -q DejaVuSans' \
  - "$projects/Ωmega.pdf"
# Windows' own Segoe UI comes before the bundled font: a stand-in with
# another face in its place (Wine has none).
fonts=$WINEPREFIX/drive_c/windows/Fonts
cp /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf "$fonts/segoeui.ttf"
cp /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf "$fonts/segoeuib.ttf"
cli report "$projects_win\\Ωmega.tdn" -o "$projects_win\\segoe.pdf" >/dev/null
check "the report takes the system's Segoe UI first" \
  bash -c 'pdffonts "$1" | grep -q DejaVuSerif && ! pdffonts "$1" | grep -q DejaVuSans' \
  - "$projects/segoe.pdf"
rm -f "$fonts/segoeui.ttf" "$fonts/segoeuib.ttf"
# Without Segoe UI, Arial comes next.
cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$fonts/arial.ttf"
cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf "$fonts/arialbd.ttf"
cli report "$projects_win\\Ωmega.tdn" -o "$projects_win\\arial.pdf" >/dev/null
check "then the system's Arial" bash -c 'pdffonts "$1" | grep -q DejaVuSansMono' - "$projects/arial.pdf"
rm -f "$fonts/arial.ttf" "$fonts/arialbd.ttf"
update_installation
timeout 120 "$wine" "$inst_win\\uninstall.exe" /S >>"$work/wine.log" 2>&1
check "the uninstaller ran to its end" wait_for 120 uninstalled
left=$(cd "$inst" 2>/dev/null && find . -mindepth 1 | sort | tr '\n' ' ')
check "no program file is left there (left: $left)" test -z "$left"

[ "$failed" -eq 0 ]
