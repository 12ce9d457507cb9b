"""Where things sit on the skin: the one place the generator and its checks
take positions, sizes and file names from. The window layout and the image
sizes it implies come from the plug-in's own build (ui/window_layout.h,
written out by the native tree as bin/tesmar_facts.txt); what only the
drawing needs (labels, grooves, title) is kept here.

The facts file is $TESMAR_FACTS if set, else build/native/bin/tesmar_facts.txt
under the repository (or under $TESMAR_BUILD)."""

import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def _facts_path():
    if os.environ.get("TESMAR_FACTS"):
        return os.environ["TESMAR_FACTS"]
    build = os.environ.get("TESMAR_BUILD", "build")
    return os.path.join(ROOT, build, "native", "bin", "tesmar_facts.txt")


def _read_facts(path):
    try:
        with open(path) as f:
            return {line.split()[0]: line.split()[1:] for line in f if line.strip()}
    except OSError as e:
        sys.exit(f"skin_layout: cannot read the layout facts ({e}); build the native tree first "
                 "(tools/build.sh) or set TESMAR_FACTS")


_F = _read_facts(_facts_path())


def _ints(name):
    return [int(v) for v in _F[name]]


WIDTH, HEIGHT = _ints("main_window")
ABOUT_WIDTH, ABOUT_HEIGHT = _ints("about_window")
SLIDER_X = _ints("slider_left")[0]
SLIDER_TRAVEL = _ints("slider_travel")[0]
KNOB_WIDTH, KNOB_HEIGHT = _ints("knob")
_CLOSE, _ABOUT, _TOGGLE, _DONATE = (_ints(n) for n in ("close_box", "about_box", "toggle_box", "donate_box"))

# id -> (file name in resources/, width, height)
IMAGES = {
    111: ("background.png", WIDTH, HEIGHT),
    112: ("knob.png", KNOB_WIDTH, KNOB_HEIGHT),
    113: ("close.png", _CLOSE[2], _CLOSE[3]),
    114: ("close_pressed.png", _CLOSE[2], _CLOSE[3]),
    115: ("about.png", _ABOUT[2], _ABOUT[3]),
    116: ("about_pressed.png", _ABOUT[2], _ABOUT[3]),
    117: ("ebs_on.png", _TOGGLE[2], _TOGGLE[3]),
    118: ("ebs_pressed.png", _TOGGLE[2], _TOGGLE[3]),
    119: ("ebs_off.png", _TOGGLE[2], _TOGGLE[3]),
    122: ("about_panel.png", ABOUT_WIDTH, ABOUT_HEIGHT),
    123: ("donate.png", _DONATE[2], _DONATE[3]),
    124: ("donate_pressed.png", _DONATE[2], _DONATE[3]),
}

# The seven sliders: y of the slider rectangle and the label beside it.
LABELS = ["Bass Freq", "Bass Gain", "Treb Freq", "Treb Gain", "Pre Amp", "EBS Freq", "EBS Gain"]
SLIDERS = list(zip(_ints("slider_top"), LABELS))
# The groove runs under the knob's whole travel.
GROOVE_X0, GROOVE_X1 = SLIDER_X, SLIDER_X + SLIDER_TRAVEL + KNOB_WIDTH - 1   # inclusive
GROOVE_TOP, GROOVE_BOTTOM = 1, 8        # rows below the slider's y, inclusive
LABEL_X0, LABEL_X1 = 9, 49              # labels stay inside these columns

TITLE = "TESMAR DSP"
TITLE_STRIP = (2, 21)                   # rows, inclusive
TITLE_ROWS = (9, 15)                    # rows of the capitals

HEADING = "Enhanced Bass System [ EBS ]"
HEADING_BOX = (40, 185, 163, 193)       # x0, y0, x1, y1 inclusive

# Buttons drawn over the background: x, y, normal image id.
BUTTONS = [
    (_CLOSE[0], _CLOSE[1], 113),
    (_ABOUT[0], _ABOUT[1], 115),
    (_TOGGLE[0], _TOGGLE[1], 117),
    (_DONATE[0], _DONATE[1], 123),
]
