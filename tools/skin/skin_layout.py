"""Where things sit on the skin: the one place the generator and its checks
take positions, sizes and file names from. The positions follow the main
window's control layout (sliders at x 62, buttons in the title strip)."""

# id -> (file name in resources/, width, height)
IMAGES = {
    111: ("background.png", 202, 259),
    112: ("knob.png", 15, 10),
    113: ("close.png", 10, 9),
    114: ("close_pressed.png", 10, 9),
    115: ("about.png", 14, 9),
    116: ("about_pressed.png", 14, 9),
    117: ("ebs_on.png", 23, 11),
    118: ("ebs_pressed.png", 23, 11),
    119: ("ebs_off.png", 23, 11),
    122: ("about_panel.png", 147, 171),
    123: ("donate.png", 10, 9),
    124: ("donate_pressed.png", 10, 9),
}

WIDTH, HEIGHT = 202, 259

# The seven sliders: y of the slider rectangle and the label beside it.
SLIDERS = [
    (40, "Bass Freq"),
    (68, "Bass Gain"),
    (98, "Treb Freq"),
    (127, "Treb Gain"),
    (157, "Pre Amp"),
    (205, "EBS Freq"),
    (231, "EBS Gain"),
]
SLIDER_X = 62
SLIDER_TRAVEL = 112
KNOB_WIDTH, KNOB_HEIGHT = 15, 10
GROOVE_X0, GROOVE_X1 = 62, 188          # inclusive
GROOVE_TOP, GROOVE_BOTTOM = 1, 8        # rows below the slider's y, inclusive
LABEL_X0, LABEL_X1 = 9, 49              # labels stay inside these columns

TITLE = "TESMAR DSP"
TITLE_STRIP = (2, 21)                   # rows, inclusive
TITLE_ROWS = (9, 15)                    # rows of the capitals

HEADING = "Enhanced Bass System [ EBS ]"
HEADING_BOX = (40, 185, 163, 193)       # x0, y0, x1, y1 inclusive

# Buttons drawn over the background: x, y, normal image id.
BUTTONS = [
    (185, 8, 113),   # close
    (7, 8, 115),     # about
    (8, 183, 117),   # EBS toggle
    (23, 8, 123),    # donate
]
