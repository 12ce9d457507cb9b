"""Where things sit on the skin: the one place the generator and its checks
take positions, sizes and file names from. The window layout, the slider
labels and the skin images (id, file, size) come from the plug-in's own build
(written out by the native tree as bin/tesmar_facts.txt); what only the
drawing needs (grooves, title, heading) is kept here.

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
    """name -> the text after the name, one entry per line that carries it."""
    facts = {}
    try:
        with open(path) as f:
            for line in f:
                name, _, values = line.strip().partition(" ")
                if name:
                    facts.setdefault(name, []).append(values)
    except OSError as e:
        sys.exit(f"skin_layout: cannot read the layout facts ({e}); build the native tree first "
                 "(tools/build.sh) or set TESMAR_FACTS")
    return facts


_F = _read_facts(_facts_path())


def _ints(name):
    (values,) = _F[name]
    return [int(v) for v in values.split()]


WIDTH, HEIGHT = _ints("main_window")
SLIDER_X = _ints("slider_left")[0]
SLIDER_TRAVEL = _ints("slider_travel")[0]
KNOB_WIDTH, KNOB_HEIGHT = _ints("knob")
_CLOSE, _ABOUT, _TOGGLE, _DONATE = (_ints(n) for n in ("close_box", "about_box", "toggle_box", "donate_box"))

# id -> (file name in resources/, width, height)
IMAGES = {int(i): (name, int(w), int(h))
          for i, name, w, h in (line.split() for line in _F["skin_image"])}

# The seven sliders: y of the slider rectangle and the label beside it.
LABELS = _F["slider_label"]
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
