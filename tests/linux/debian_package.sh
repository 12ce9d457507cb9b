#!/usr/bin/env bash
# The Debian package that users install the Linux plug-ins with:
#   - CPack makes one tesmar-dsp_VERSION_ARCH.deb with VERSION's version, a
#     description, the bundle in /usr/lib/lv2/, the LADSPA library in
#     /usr/lib/ladspa/, tesmar-render in /usr/bin/ with its manual page and
#     the license as its copyright file, nothing else, and no maintainer
#     script (plug-ins need no ldconfig); the bundle holds the window
#     (tesmar_ui.so), its X libraries declared;
#   - lintian --pedantic finds no error and no warning in it, and apt
#     (simulating) would install it with what the machine's sources have;
#   - unpacked into a scratch folder, lv2info finds the bundle there, and
#     ffmpeg's lv2 and ladspa filters give tesmar-render's float path with it;
#   - installed with apt as the README says: tesmar-render --help and its
#     manual page work, and the SoX line that --export prints works pasted as
#     it is, with no LADSPA_PATH; `apt remove` then leaves nothing behind, no
#     "rc" state waiting for a purge.
# Usage: debian_package.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
source_root=$here/../..
version=$(tr -d '[:space:]' <"$source_root/VERSION")
architecture=$(dpkg --print-architecture)

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 || cat "$work/cpack.log"
packages=("$work"/package/*.deb)
deb=$work/package/tesmar-dsp_${version}_$architecture.deb
check "one package, tesmar-dsp_${version}_$architecture.deb" [ "${packages[*]}" = "$deb" ]
[ -f "$deb" ] || { finish; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
check "its control fields: name, VERSION's version, architecture, section, a description" bash -c '
  [ "$1" = tesmar-dsp ] && [ "$2" = "$5" ] && [ "$3" = "$6" ] && [ "$4" = sound ]' _ \
  "$(field Package)" "$(field Version)" "$(field Architecture)" "$(field Section)" "$version" "$architecture"
description=$(field Description)
check "the description has a synopsis and a paragraph naming both plug-ins" bash -c '
  [ "$(wc -l <<<"$1")" -ge 3 ] && grep -q "urn:tesmar:dsp" <<<"$1" && grep -q "LADSPA" <<<"$1"' _ "$description"
echo "Depends: $(field Depends)"
check "it depends on the X libraries the window needs" bash -c '
  grep -q "libx11-6" <<<"$1" && grep -q "libxext6" <<<"$1"' _ "$(field Depends)"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected='./usr/lib/ladspa/tesmar_ladspa.so
./usr/lib/lv2/tesmar.lv2/manifest.ttl
./usr/lib/lv2/tesmar.lv2/presets.ttl
./usr/lib/lv2/tesmar.lv2/tesmar.so
./usr/lib/lv2/tesmar.lv2/tesmar.ttl
./usr/lib/lv2/tesmar.lv2/tesmar_ui.so
./usr/share/doc/tesmar-dsp/changelog.gz
./usr/share/doc/tesmar-dsp/copyright
./usr/share/man/man1/tesmar-render.1.gz'
files=$(grep -v '^./usr/bin/tesmar-render$' <<<"$files")
[ "$files" = "$expected" ] || diff <(echo "$expected") <(echo "$files")
check "it holds the bundle, the LADSPA library, the manual page, the copyright and the changelog" \
  [ "$files" = "$expected" ]
check "and tesmar-render, executable, in /usr/bin" \
  grep -q "^-rwxr-xr-x .* ./usr/bin/tesmar-render$" <<<"$(dpkg-deb -c "$deb")"
check "no maintainer scripts" bash -c '! dpkg-deb -I "$1" | grep -Eq "(pre|post)(inst|rm)"' _ "$deb"

# Every tag lintian knows, the pedantic and experimental ones included.
lintian -EIL +pedantic --display-experimental "$deb" >"$work/lintian.out" 2>&1
sed 's/^/lintian: /' "$work/lintian.out"
check "lintian --pedantic finds no error and no warning" bash -c '! grep -q "^[EW]:" "$1"' _ "$work/lintian.out"
apt-get install -s "$deb" >"$work/apt.out" 2>&1
grep -q "^Inst tesmar-dsp ($version " "$work/apt.out" || tail -n 5 "$work/apt.out"
check "apt would install it" grep -q "^Inst tesmar-dsp ($version " "$work/apt.out"

# --- the unpacked files in real hosts ----------------------------------------------
root=$work/root
dpkg-deb -x "$deb" "$root"
check "the copyright file is the license" cmp -s "$root/usr/share/doc/tesmar-dsp/copyright" "$source_root/LICENSE"
export LV2_PATH=$root/usr/lib/lv2 LADSPA_PATH=$root/usr/lib/ladspa
host lv2info urn:tesmar:dsp
check "lv2info finds the plug-in in the unpacked bundle" \
  grep -q "Bundle: *file://$root/usr/lib/lv2/tesmar.lv2/" "$work/host.out"

"$clip" "$work/in.wav" --frames 22050
"$render" "$work/in.wav" "$work/custom.wav" --float --set bass=60 --set treb=70 --ebs off
host ffmpeg -nostdin -loglevel error -i "$work/in.wav" -af 'lv2=p=urn\\:tesmar\\:dsp:c=bass=60|treb=70|vbass_enable=0' \
  -c:a pcm_f32le "$work/lv2.wav"
check "ffmpeg's lv2 filter with the unpacked bundle gives the plug-in's sound" $samples same "$work/lv2.wav" "$work/custom.wav"
host ffmpeg -nostdin -loglevel error -i "$work/in.wav" \
  -af 'ladspa=f=tesmar_ladspa:p=tesmar:c=c0=83|c1=60|c2=0|c3=70|c4=70|c5=17|c6=47|c7=0' -c:a pcm_f32le "$work/ladspa.wav"
check "ffmpeg's ladspa filter with the unpacked library gives the plug-in's sound" \
  $samples same "$work/ladspa.wav" "$work/custom.wav"

# --- installed as the README says, then removed --------------------------------------
# apt waits for the package system while another install runs on the machine.
apt_wait=(-o DPkg::Lock::Timeout=300)
if dpkg-query -W -f='${Status}' tesmar-dsp 2>/dev/null | grep -q installed; then
  fail "tesmar-dsp is installed on this machine already: the install test would change it"
  finish
  exit 1
fi
trap 'apt-get remove -y "${apt_wait[@]}" tesmar-dsp >/dev/null 2>&1; rm -rf "$work"' EXIT
apt-get install -y "${apt_wait[@]}" "$deb" >"$work/apt-install.out" 2>&1
check "apt installs it" bash -c 'dpkg-query -W -f="\${Status}" tesmar-dsp | grep -q "install ok installed"'
(
  failures=0
  unset LV2_PATH LADSPA_PATH
  cd "$work"
  check "the installed tesmar-render --help prints the usage" bash -c '/usr/bin/tesmar-render --help | grep -q "^usage:"'
  if command -v man >/dev/null; then
    check "man finds its manual page" bash -c 'man -w tesmar-render | grep -q "/usr/share/man/man1/tesmar-render.1.gz"'
  fi
  printf '[dsp_tesmar]\nbass=60\ntreb=70\nvbass_enable=0\n' >plugin.ini
  line=$(/usr/bin/tesmar-render --settings plugin.ini --export sox)
  echo "--export sox: $line"
  # Pasted as printed, with no variable set.
  host sox -D in.wav -e floating-point -b 32 sox.wav $line
  "$render" in.wav render.wav --float --clip --settings plugin.ini
  sox -D render.wav -e floating-point -b 32 render-through-sox.wav 2>/dev/null
  check "the printed SoX line works as it stands and gives the plug-in's sound" \
    $samples same sox.wav render-through-sox.wav
  exit $failures
) || failures=$((failures + $?))
apt-get remove -y "${apt_wait[@]}" tesmar-dsp >"$work/apt-remove.out" 2>&1
check "apt remove takes it away whole: no 'rc' state, no file left" bash -c '
  [ -z "$(dpkg-query -W -f="\${db:Status-Abbrev}" tesmar-dsp 2>/dev/null | tr -d " ")" ] ||
    dpkg-query -W -f="\${db:Status-Abbrev}" tesmar-dsp 2>/dev/null | grep -q "^un"
  ! [ -e /usr/lib/lv2/tesmar.lv2 ] && ! [ -e /usr/bin/tesmar-render ] && ! [ -e /usr/lib/ladspa/tesmar_ladspa.so ]'

finish
