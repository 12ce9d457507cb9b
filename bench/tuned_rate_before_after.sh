#!/usr/bin/env bash
# The 44.1 kHz sound before and after a change: the same 30 s of the demo
# music through two native trees' tesmar-render (16-bit and float), LADSPA
# library (ffmpeg, three settings) and LV2 bundle (lv2apply, two settings),
# sample bytes compared.
# Usage: tuned_rate_before_after.sh OLD_TREE NEW_TREE   (native build folders)
set -u
old=$(cd "$1" && pwd) new=$(cd "$2" && pwd)
w=$(mktemp -d)
trap 'rm -rf "$w"' EXIT
"$new/bin/demo_clip" "$w/in.wav" --frames 1323000
sox -D "$w/in.wav" -e floating-point -b 32 "$w/in-float.wav"
ladspa_settings=("c0=83|c1=25|c2=0|c3=47|c4=70|c5=17|c6=47|c7=1"
                 "c0=10|c1=100|c2=100|c3=100|c4=50|c5=90|c6=80|c7=1"
                 "c0=100|c1=60|c2=40|c3=20|c4=70|c5=0|c6=0|c7=0")
for tree in old new; do
  b=${!tree}
  "$b/bin/tesmar-render" "$w/in.wav" "$w/$tree-16-off.wav" --ebs off
  "$b/bin/tesmar-render" "$w/in.wav" "$w/$tree-16-on.wav" --set bass=100 --set treb=100 --ebs on
  "$b/bin/tesmar-render" "$w/in.wav" "$w/$tree-float-on.wav" --float --set bass=60 --set treb=70 --ebs on
  for k in 0 1 2; do
    ffmpeg -nostdin -loglevel error -y -i "$w/in-float.wav" \
      -af "ladspa=f=$b/ladspa/tesmar_ladspa.so:p=tesmar:c=${ladspa_settings[$k]}" -c:a pcm_f32le "$w/$tree-ladspa-$k.wav"
  done
  LV2_PATH=$b/lv2 lv2apply -i "$w/in-float.wav" -o "$w/$tree-lv2.wav" urn:tesmar:dsp
  LV2_PATH=$b/lv2 lv2apply -i "$w/in-float.wav" -o "$w/$tree-lv2-custom.wav" -c bass 90 -c treb_freq 100 \
    -c vbass_enable 1 urn:tesmar:dsp
done
status=0
for f in "$w"/new-*.wav; do
  o=$w/old-${f#"$w"/new-}
  # Float files from libsndfile carry a time stamp in their header: the
  # samples are the files' last bytes.
  n=$(( $(soxi -s "$f" 2>/dev/null) * 2 * $(soxi -b "$f" 2>/dev/null) / 8 ))
  if [ "$(stat -c %s "$f")" = "$(stat -c %s "$o")" ] && cmp -s <(tail -c $n "$f") <(tail -c $n "$o"); then
    echo "identical: ${f#"$w"/new-} (samples sha256 $(tail -c $n "$f" | sha256sum | cut -c1-16))"
  else
    echo "DIFFERENT: ${f#"$w"/new-}"
    status=1
  fi
done
exit $status
