# The main window as it should look, composed from the skin images at the places
# the plug-in was built with (the native tree's facts file). Sourced by
# window_end_to_end.sh after lib/e2e.sh.

skin=$root/resources
facts=$native_bin/tesmar_facts.txt
require "$facts"
fact() { sed -n "s/^$1 //p" "$facts"; }
read -r main_w main_h <<<"$(fact main_window)"
read -r about_w about_h <<<"$(fact about_window)"
main_size=${main_w}x$main_h
about_size=${about_w}x$about_h
slider_left=$(fact slider_left)
travel=$(fact slider_travel)
read -r knob_w knob_h <<<"$(fact knob)"
read -r -a slider_top <<<"$(fact slider_top)"
read -r -a default_positions <<<"$(fact default_positions)"
read -r -a default_percents <<<"$(fact default_percents)"
read -r -a slider_keys <<<"$(fact slider_keys)"
read -r close_x close_y _ _ <<<"$(fact close_box)"
read -r about_x about_y _ _ <<<"$(fact about_box)"
read -r toggle_x toggle_y _ _ <<<"$(fact toggle_box)"
read -r donate_x donate_y _ _ <<<"$(fact donate_box)"

# compose_window OUT TOGGLE_IMAGE KNOB_POSITION...: the background with every
# knob at its position and the buttons and toggle image in place.
compose_window() {
  local out=$1 toggle=$2
  shift 2
  local args=() i=0 position
  for position in "$@"; do
    args+=("$skin/knob.png" -geometry "+$((slider_left + position))+${slider_top[$i]}" -composite)
    i=$((i + 1))
  done
  convert "$skin/background.png" "${args[@]}" \
    "$skin/close.png" -geometry "+$close_x+$close_y" -composite \
    "$skin/about.png" -geometry "+$about_x+$about_y" -composite \
    "$skin/$toggle" -geometry "+$toggle_x+$toggle_y" -composite \
    "$skin/donate.png" -geometry "+$donate_x+$donate_y" -composite \
    -type TrueColor "$out"
}
