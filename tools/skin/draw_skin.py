#!/usr/bin/python3
"""Draws the plug-in's twelve skin images and the contact sheet.

    tools/skin/draw_skin.py [--out DIR] [--sheet PNG]

Writes 8-bit RGB PNGs (no alpha, not interlaced) into DIR (default
resources/) and a contact sheet of all twelve, enlarged and labelled, to PNG
(default docs/skin-contact-sheet.png). Everything is drawn from code with a
fixed random seed, so a run on the same packages gives the same bytes.
Needs Debian's python3-pil and fonts-dejavu-core.
"""

import argparse
import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pixel_font  # noqa: E402
import skin_layout as L  # noqa: E402
from check_skin import check_png_header  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

# Palette
BLACKISH = (10, 11, 12)
FRAME_LIGHT = (150, 155, 162)
FRAME_DARK = (24, 25, 28)
PANEL_EDGE = (34, 36, 40)
PANEL_MIDDLE = (74, 78, 84)
TEXT_LIGHT = (214, 219, 225)
TEXT_DIM = (160, 166, 173)
SHADOW = (12, 13, 15)
GROOVE = (17, 18, 20)
GROOVE_RIM = (6, 6, 7)
GROOVE_FLOOR = (40, 42, 46)
LIP = (104, 108, 115)
TICK = (128, 133, 140)
KEY_DARK = (22, 23, 26)


def read_version():
    with open(os.path.join(ROOT, "VERSION")) as f:
        return f.read().strip()


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def shade(c, d):
    return tuple(max(0, min(255, v + d)) for v in c)


class Canvas:
    """An RGB image with the few drawing operations the skin needs."""

    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.image = Image.new("RGB", (w, h), colour)
        self.px = self.image.load()

    def get(self, x, y):
        return self.px[x, y]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[x, y] = c

    def rect(self, x0, y0, x1, y1, c):
        """Fills the inclusive rectangle (x0, y0)-(x1, y1)."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def hline(self, x0, x1, y, c):
        self.rect(x0, y, x1, y, c)

    def vline(self, x, y0, y1, c):
        self.rect(x, y0, x, y1, c)

    def frame(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def bevel(self, x0, y0, x1, y1, light, dark):
        """A one-pixel bevel: light along the top and left, dark along the
        bottom and right."""
        self.hline(x0, x1 - 1, y0, light)
        self.vline(x0, y0, y1 - 1, light)
        self.hline(x0 + 1, x1, y1, dark)
        self.vline(x1, y0 + 1, y1, dark)

    def text(self, x, y, s, c, shadow=None, space_extra=(), tracking=0):
        """Pixel-font text with its capitals' top-left at (x, y)."""
        pts = list(pixel_font.text_pixels(s, space_extra, tracking))
        if shadow:
            for dx, dy in pts:
                self.put(x + dx + 1, y + dy + 1, shadow)
        for dx, dy in pts:
            self.put(x + dx, y + dy, c)


def panel(c, x0, y0, x1, y1, seed):
    """Dark grey brushed panel, lighter towards its middle."""
    rng = random.Random(seed)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    rx, ry = (x1 - x0) / 2 + 1, (y1 - y0) / 2 + 1
    for y in range(y0, y1 + 1):
        streak = rng.choice((-2, -1, -1, 0, 0, 0, 1, 1, 2))
        for x in range(x0, x1 + 1):
            d = math.hypot((x - cx) / rx, (y - cy) / ry) / math.sqrt(2)
            base = mix(PANEL_MIDDLE, PANEL_EDGE, d ** 1.3)
            c.put(x, y, shade(base, streak + rng.choice((-1, 0, 0, 1))))


def window_frame(c):
    """Outer frame: a dark line, a light line and a dark line."""
    w, h = c.w, c.h
    c.frame(0, 0, w - 1, h - 1, BLACKISH)
    c.frame(1, 1, w - 2, h - 2, FRAME_LIGHT)
    c.hline(1, w - 2, 1, shade(FRAME_LIGHT, 30))
    c.frame(2, 2, w - 3, h - 3, FRAME_DARK)


def etched_line(c, x0, x1, y):
    c.hline(x0, x1, y, (20, 21, 24))
    c.hline(x0 + 1, x1 + 1, y + 1, (92, 96, 103))


def seat(c, x, y, w, h):
    """A dark recess one pixel around a control drawn over the background."""
    c.frame(x - 1, y - 1, x + w, y + h, (14, 15, 17))


# ---------------------------------------------------------------- background

def draw_background():
    c = Canvas(L.WIDTH, L.HEIGHT)
    panel(c, 3, 3, L.WIDTH - 4, L.HEIGHT - 4, seed=111)
    window_frame(c)
    draw_title_strip(c)
    for y, label in L.SLIDERS:
        draw_slider_track(c, y, label)
    etched_line(c, 8, 192, 176)
    draw_heading(c)
    for x, y, image_id in L.BUTTONS:
        _, w, h = L.IMAGES[image_id]
        seat(c, x, y, w, h)
    return c.image


def draw_title_strip(c):
    top, bottom = L.TITLE_STRIP
    x0, x1 = 3, L.WIDTH - 4
    for y in range(top + 1, bottom):
        t = (y - top - 1) / (bottom - top - 2)
        c.hline(x0, x1, y, mix((84, 89, 97), (44, 47, 52), t))
    c.hline(x0, x1, top + 1, (118, 124, 133))
    c.hline(x0, x1, bottom, (14, 15, 17))
    c.hline(x0, x1, bottom + 1, (70, 74, 80))

    width = pixel_font.text_width(L.TITLE, tracking=1)
    tx = (L.WIDTH - width) // 2
    ty = L.TITLE_ROWS[0]
    # Engraved ridges run from the buttons up to the title on both sides.
    for ry in (10, 13):
        for a, b in ((37, tx - 6), (tx + width + 5, 179)):
            c.hline(a, b, ry, (26, 28, 31))
            c.hline(a, b, ry + 1, (112, 118, 126))
    c.text(tx, ty, L.TITLE, (232, 236, 240), shadow=(18, 19, 22), tracking=1)


def draw_slider_track(c, y, label):
    x0, x1 = L.GROOVE_X0, L.GROOVE_X1
    g0, g1 = y + L.GROOVE_TOP, y + L.GROOVE_BOTTOM
    c.rect(x0, g0, x1, g1, GROOVE)
    c.hline(x0, x1, g0, GROOVE_RIM)
    c.vline(x0, g0, g1, GROOVE_RIM)
    c.hline(x0 + 1, x1, g1, GROOVE_FLOOR)
    c.vline(x1, g0 + 1, g1, GROOVE_FLOOR)
    # A faint slot line along the middle of the groove.
    c.hline(x0 + 3, x1 - 3, y + 4, (8, 8, 9))
    c.hline(x0 + 3, x1 - 3, y + 5, (28, 30, 33))
    c.hline(x0, x1, g1 + 1, LIP)
    # Scale ticks under the knob's centre at every tenth of the travel.
    for k in range(11):
        tx = L.SLIDER_X + L.KNOB_WIDTH // 2 + (k * L.SLIDER_TRAVEL) // 10
        c.put(tx, g1 + 3, TICK)
        if k in (0, 5, 10):
            c.put(tx, g1 + 4, TICK)
    c.text(L.LABEL_X0, y + 1, label, TEXT_LIGHT, shadow=SHADOW)


def draw_heading(c):
    x0, y0, x1, _ = L.HEADING_BOX
    extras = pixel_font.justify_extras(L.HEADING, x1 - x0 + 1)
    c.text(x0, y0, L.HEADING, TEXT_LIGHT, shadow=SHADOW, space_extra=extras)
    etched_line(c, x1 + 5, 192, 189)


# --------------------------------------------------------------------- knob

def draw_knob():
    w, h = L.KNOB_WIDTH, L.KNOB_HEIGHT
    c = Canvas(w, h)
    for y in range(h):
        c.hline(0, w - 1, y, mix((214, 217, 221), (160, 164, 170), y / (h - 3)))
    c.hline(0, w - 1, 0, (240, 242, 244))
    c.vline(0, 0, h - 3, (232, 234, 237))
    c.vline(w - 1, 1, h - 2, (104, 108, 114))
    c.hline(0, w - 1, h - 2, (92, 96, 102))
    c.hline(0, w - 1, h - 1, (24, 25, 28))
    # Rounded corners.
    for x, y, col in ((0, 0, (150, 153, 158)), (w - 1, 0, (150, 153, 158)),
                      (0, h - 1, (60, 62, 66)), (w - 1, h - 1, (60, 62, 66))):
        c.put(x, y, col)
    for gx in (4, 7, 10):
        for y in range(2, h - 3):
            c.put(gx, y, (52, 55, 60))
            c.put(gx + 1, y, shade(c.get(gx + 1, y), 22))
    return c.image


# ------------------------------------------------------------ small buttons

X_GLYPH = ["##..##", ".####.", "..##..", ".####.", "##..##"]
PLUS_GLYPH = ["..##..", "..##..", "######", "..##..", "..##.."]
DONATE_GLYPH = [".##.", "#..#", "#..#", "#..#", ".##."]


def draw_button(w, h, glyph, pressed):
    c = Canvas(w, h)
    top, bottom = ((206, 209, 214), (170, 174, 180)) if not pressed else \
        ((128, 132, 138), (146, 150, 156))
    for y in range(1, h - 1):
        c.hline(1, w - 2, y, mix(top, bottom, (y - 1) / (h - 3)))
    if pressed:
        c.bevel(1, 1, w - 2, h - 2, (84, 87, 92), (168, 172, 178))
    else:
        c.bevel(1, 1, w - 2, h - 2, (244, 245, 247), (122, 126, 132))
    c.frame(0, 0, w - 1, h - 1, KEY_DARK)
    gw, gh = len(glyph[0]), len(glyph)
    gx, gy = (w - gw) // 2, (h - gh) // 2
    for dy, row in enumerate(glyph):
        for dx, bit in enumerate(row):
            if bit == "#":
                c.put(gx + dx, gy + dy, (26, 27, 30))
    return c.image


def draw_about_button(pressed):
    return draw_button(14, 9, PLUS_GLYPH, pressed)


# ----------------------------------------------------------------- EBS key

ON_LETTERS = [".##..#..#", "#..#.##.#", "#..#.#.##", "#..#.#..#", ".##..#..#"]


def draw_ebs_key(lamp, pressed):
    """lamp: (rim, body, highlight) colours of the indicator."""
    w, h = 23, 11
    c = Canvas(w, h)
    shift = 1 if pressed else 0
    top, bottom = ((198, 201, 206), (156, 160, 166)) if not pressed else \
        ((124, 128, 134), (140, 144, 150))
    for y in range(1, h - 1):
        c.hline(1, w - 2, y, mix(top, bottom, (y - 1) / (h - 3)))
    if pressed:
        c.bevel(1, 1, w - 2, h - 2, (70, 73, 78), (160, 164, 170))
    else:
        c.bevel(1, 1, w - 2, h - 2, (238, 240, 242), (110, 114, 120))
    c.frame(0, 0, w - 1, h - 1, KEY_DARK)

    rim, body, highlight = lamp
    lx, ly = 3 + shift, 3 + shift
    # Dark bezel, then a round 5 x 5 lamp.
    for dy in range(-1, 6):
        for dx in range(-1, 6):
            if (dx in (-1, 5)) and (dy in (-1, 5)):
                continue
            c.put(lx + dx, ly + dy, (40, 42, 46))
    for dy in range(5):
        for dx in range(5):
            if dx in (0, 4) and dy in (0, 4):
                continue
            edge = dx in (0, 4) or dy in (0, 4)
            c.put(lx + dx, ly + dy, rim if edge else body)
    c.put(lx + 1, ly + 1, highlight)

    tx, ty = 11 + shift, 3 + shift
    for dy, row in enumerate(ON_LETTERS):
        for dx, bit in enumerate(row):
            if bit == "#":
                c.put(tx + dx + 1, ty + dy + 1, shade(c.get(tx + dx + 1, ty + dy + 1), 14))
        for dx, bit in enumerate(row):
            if bit == "#":
                c.put(tx + dx, ty + dy, (30, 31, 34))
    return c.image


LAMP_BRIGHT = ((40, 170, 52), (88, 250, 96), (214, 255, 214))
LAMP_MID = ((28, 110, 36), (46, 172, 58), (120, 214, 126))
LAMP_DARK = ((16, 44, 20), (26, 70, 31), (50, 104, 56))


# ------------------------------------------------------------- about panel

def draw_about_panel():
    w, h = L.IMAGES[122][1:]
    c = Canvas(w, h)
    panel(c, 3, 3, w - 4, h - 4, seed=122)
    window_frame(c)

    def centred(y, s, colour):
        x = (w - pixel_font.text_width(s)) // 2
        c.text(x, y, s, colour, shadow=SHADOW)

    centred(12, f"Tesmar DSP v{read_version()}", TEXT_LIGHT)
    centred(26, "by the Tesmar developers", TEXT_DIM)
    etched_line(c, 14, w - 16, 42)

    # The product word, large, in a serif face with a drop shadow.
    font = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf"), 30,
                              layout_engine=ImageFont.Layout.BASIC)
    word = "Tesmar"
    draw = ImageDraw.Draw(c.image)
    left, top, right, bottom = draw.textbbox((0, 0), word, font=font)
    x = (w - (right - left)) // 2 - left
    y = 66 - top
    draw.text((x + 2, y + 2), word, font=font, fill=(8, 9, 10))
    draw.text((x, y), word, font=font, fill=(236, 230, 212))
    c.px = c.image.load()

    draw_wave(c, 26, w - 27, 118)

    etched_line(c, 14, w - 16, 136)
    centred(148, "www.tesmar-dsp.example", TEXT_LIGHT)
    return c.image


def draw_wave(c, x0, x1, y_mid):
    """A smooth green wave with a soft glow, drawn four times larger and
    scaled down so its edges blend into the panel."""
    k = 4
    w, h = (x1 - x0 + 1) * k, 16 * k
    mask = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(mask)
    points = []
    for i in range(w + 1):
        t = i / w
        envelope = math.sin(t * math.pi)
        points.append((i, h / 2 - 6 * k * envelope * math.sin(t * 4 * math.pi)))
    draw.line(points, fill=255, width=int(1.4 * k))
    mask = mask.resize((x1 - x0 + 1, 16), Image.LANCZOS)
    green = Image.new("RGB", mask.size, (104, 214, 116))
    c.image.paste(green, (x0, y_mid - 8), mask)
    c.px = c.image.load()


# ---------------------------------------------------------------- the set

def draw_all():
    return {
        111: draw_background(),
        112: draw_knob(),
        113: draw_button(10, 9, X_GLYPH, pressed=False),
        114: draw_button(10, 9, X_GLYPH, pressed=True),
        115: draw_about_button(pressed=False),
        116: draw_about_button(pressed=True),
        117: draw_ebs_key(LAMP_BRIGHT, pressed=False),
        118: draw_ebs_key(LAMP_MID, pressed=True),
        119: draw_ebs_key(LAMP_DARK, pressed=False),
        122: draw_about_panel(),
        123: draw_button(10, 9, DONATE_GLYPH, pressed=False),
        124: draw_button(10, 9, DONATE_GLYPH, pressed=True),
    }


def contact_sheet(images):
    """All twelve images enlarged without smoothing, each labelled with its id:
    the two panels twice their size on top, the ten small images six times
    their size in a grid below."""
    label_font = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans.ttf"), 13,
                                    layout_engine=ImageFont.Layout.BASIC)
    margin, gap, label_h = 16, 24, 22
    cell_w, columns = 184, 5
    small = (112, 113, 114, 115, 116, 123, 124, 117, 118, 119)

    placed = []
    x = margin
    for image_id in (111, 122):
        placed.append((image_id, 2, x, margin))
        x += L.IMAGES[image_id][1] * 2 + gap
    top_h = L.IMAGES[111][2] * 2 + label_h
    row_h = 11 * 6 + label_h
    y0 = margin + top_h + gap
    for i, image_id in enumerate(small):
        row, col = divmod(i, columns)
        placed.append((image_id, 6, margin + col * cell_w, y0 + row * (row_h + gap)))
    rows = (len(small) + columns - 1) // columns
    sheet_w = 2 * margin + columns * cell_w
    sheet_h = y0 + rows * (row_h + gap) - gap + margin

    sheet = Image.new("RGB", (sheet_w, sheet_h), (226, 228, 231))
    draw = ImageDraw.Draw(sheet)
    for image_id, scale, px, py in placed:
        name, iw, ih = L.IMAGES[image_id]
        tw, th = iw * scale, ih * scale
        draw.rectangle((px - 1, py - 1, px + tw, py + th), outline=(120, 124, 130))
        sheet.paste(images[image_id].resize((tw, th), Image.NEAREST), (px, py))
        draw.text((px, py + th + 4), f"{image_id}  {name[:-4]}  {iw}\u00d7{ih}",
                  font=label_font, fill=(30, 32, 36))
    return sheet


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "resources"))
    ap.add_argument("--sheet", default=os.path.join(ROOT, "docs", "skin-contact-sheet.png"))
    args = ap.parse_args()

    images = draw_all()
    os.makedirs(args.out, exist_ok=True)
    for image_id, image in images.items():
        name, w, h = L.IMAGES[image_id]
        if image.size != (w, h):
            sys.exit(f"draw_skin: image {image_id} came out {image.size}, not {(w, h)}")
        path = os.path.join(args.out, name)
        image.save(path, "PNG")
        check_png_header(path, w, h)
    if args.sheet:
        os.makedirs(os.path.dirname(args.sheet), exist_ok=True)
        contact_sheet(images).save(args.sheet, "PNG")


if __name__ == "__main__":
    main()
