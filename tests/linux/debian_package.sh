#!/usr/bin/env bash
# The Debian package that users install the Linux plug-ins with:
#   - CPack makes one tesmar-dsp_VERSION_ARCH.deb with VERSION's version, a
#     description, the bundle in /usr/lib/lv2/, the LADSPA library in
#     /usr/lib/ladspa/ and the license as its copyright file, nothing else;
#     the bundle holds the window (tesmar_ui.so), its X libraries declared;
#   - lintian finds no error in it, and apt (simulating) would install it
#     with what the machine's sources have, as the README's command does;
#   - unpacked into a scratch folder, lv2info finds the bundle there, and
#     ffmpeg's lv2 and ladspa filters give tesmar-render's float path with it.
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
./usr/share/doc/tesmar-dsp/copyright'
[ "$files" = "$expected" ] || diff <(echo "$expected") <(echo "$files")
check "it holds the bundle, the LADSPA library, the copyright and the changelog" [ "$files" = "$expected" ]

lintian "$deb" >"$work/lintian.out" 2>&1
sed 's/^/lintian: /' "$work/lintian.out"
check "lintian finds no error" bash -c '! grep -q "^E:" "$1"' _ "$work/lintian.out"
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

finish
