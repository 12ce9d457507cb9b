"""only_frame_differs.py EXPECTED SHOT LEFT TOP WIDTH HEIGHT

Passes when the screen shot differs from the expected window picture only on the
one-pixel frame just outside the control box (LEFT, TOP, WIDTH x HEIGHT), and
differs there: the focus mark, drawn on an otherwise unchanged window.
"""
import sys

from PIL import Image


def main():
    expected, shot = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
    left, top, width, height = (int(v) for v in sys.argv[3:7])
    if expected.size != shot.size:
        print(f"sizes differ: {expected.size} and {shot.size}")
        return 1
    frame_x = (left - 1, left + width)
    frame_y = (top - 1, top + height)
    on_frame = off_frame = 0
    e, s = expected.load(), shot.load()
    for y in range(expected.size[1]):
        for x in range(expected.size[0]):
            if e[x, y] == s[x, y]:
                continue
            inside = frame_x[0] <= x <= frame_x[1] and frame_y[0] <= y <= frame_y[1]
            if inside and (x in frame_x or y in frame_y):
                on_frame += 1
            else:
                off_frame += 1
                if off_frame == 1:
                    print(f"first pixel off the frame: ({x}, {y})")
    print(f"{on_frame} pixels differ on the frame, {off_frame} elsewhere")
    return 0 if on_frame > 0 and off_frame == 0 else 1


sys.exit(main())
