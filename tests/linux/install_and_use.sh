#!/usr/bin/env bash
# Installing the Linux plug-ins and the README's commands for using them:
#   - cmake --install puts the bundle in PREFIX/lib/lv2 and the LADSPA library
#     in PREFIX/lib/ladspa;
#   - with LV2_PATH and LADSPA_PATH set as the README says, its ffmpeg, SoX
#     and mpv commands find the installed files and give the plug-in's sound;
#   - without them, a bundle linked into ~/.lv2 and a library in ~/.ladspa are
#     found by ffmpeg.
# Usage: install_and_use.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
prefix=$work/prefix
export HOME=$work/home
mkdir -p "$HOME"

cmake --install "$build" --prefix "$prefix" >/dev/null
installed=1
for file in lib/lv2/tesmar.lv2/manifest.ttl lib/lv2/tesmar.lv2/tesmar.ttl lib/lv2/tesmar.lv2/tesmar.so \
  lib/ladspa/tesmar_ladspa.so; do
  [ -f "$prefix/$file" ] || { installed=0; echo "missing: $file"; }
done
check "cmake --install puts the bundle in lib/lv2 and the library in lib/ladspa" [ $installed = 1 ]

"$clip" "$work/song.wav" --frames 44100
cd "$work"
"$render" song.wav lv2.wav --float --set bass=60 --set treb=70 --ebs off
"$render" song.wav ladspa.wav --float --set bass=60 --set treb=70 --ebs off
"$render" song.wav defaults.wav --float

# As the README sets them (with this prefix for ~/.local).
export LV2_PATH=$prefix/lib/lv2:$HOME/.lv2:/usr/local/lib/lv2:/usr/lib/lv2
export LADSPA_PATH=$prefix/lib/ladspa:/usr/local/lib/ladspa:/usr/lib/ladspa

host ffmpeg -nostdin -loglevel error -i song.wav -af 'lv2=p=urn\\:tesmar\\:dsp:c=bass=60|treb=70|vbass_enable=0' \
  -c:a pcm_f32le song-lv2.wav
check "README's ffmpeg lv2 command" $samples same song-lv2.wav lv2.wav
host ffmpeg -nostdin -loglevel error -i song.wav \
  -af 'ladspa=f=tesmar_ladspa:p=tesmar:c=c0=83|c1=60|c2=0|c3=70|c4=70|c5=17|c6=47|c7=0' -c:a pcm_f32le song-ladspa.wav
check "README's ffmpeg ladspa command" $samples same song-ladspa.wav ladspa.wav

host sox -D song.wav -e floating-point -b 32 song-sox.wav ladspa tesmar_ladspa tesmar 83 25 0 47 70 17 47 1
sox -D defaults.wav -e floating-point -b 32 defaults-through-sox.wav 2>/dev/null
check "README's SoX command" $samples same song-sox.wav defaults-through-sox.wav

if command -v mpv >/dev/null; then
  host mpv --no-config --really-quiet --no-video --ao=pcm --ao-pcm-file=song-mpv.wav \
    --af='lavfi=[lv2=p=urn\\:tesmar\\:dsp:c=bass=60|treb=70|vbass_enable=0]' song.wav
  check "README's mpv command" $samples same song-mpv.wav lv2.wav
else
  fail "mpv is missing (tools/setup.sh installs it)"
fi

# Without the variables: the folders in the home that hosts search by themselves.
unset LV2_PATH LADSPA_PATH
mkdir -p "$HOME/.lv2" "$HOME/.ladspa"
ln -s "$prefix/lib/lv2/tesmar.lv2" "$HOME/.lv2/"
cp "$prefix/lib/ladspa/tesmar_ladspa.so" "$HOME/.ladspa/"
host ffmpeg -nostdin -loglevel error -i song.wav -af 'lv2=p=urn\\:tesmar\\:dsp' -c:a pcm_f32le home-lv2.wav
check "ffmpeg finds the bundle in ~/.lv2" $samples same home-lv2.wav defaults.wav
host ffmpeg -nostdin -loglevel error -i song.wav -af 'ladspa=f=tesmar_ladspa:p=tesmar:c=c0=83|c3=47|c4=70|c5=17|c6=47' \
  -c:a pcm_f32le home-ladspa.wav
check "ffmpeg finds the library in ~/.ladspa" $samples same home-ladspa.wav defaults.wav

finish
