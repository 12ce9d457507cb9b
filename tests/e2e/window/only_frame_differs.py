"""only_frame_differs.py EXPECTED SHOT LEFT TOP WIDTH HEIGHT

Passes when the screen shot differs from the expected window picture only on the
one-pixel frame just outside the control box (LEFT, TOP, WIDTH x HEIGHT), and
differs there: the focus mark, drawn on an otherwise unchanged window.
"""
import re
import subprocess
import sys


def differing_pixels(expected, shot):
    # ImageMagick lists every pixel of the difference; any that is not black differs.
    listing = subprocess.run(
        ["convert", expected, shot, "-compose", "difference", "-composite", "-colorspace", "gray",
         "-threshold", "0", "txt:-"], capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        m = re.match(r"(\d+),(\d+):.*#(\w+)", line)
        if m and int(m.group(3), 16) != 0:
            yield int(m.group(1)), int(m.group(2))


def main():
    expected, shot = sys.argv[1:3]
    left, top, width, height = (int(v) for v in sys.argv[3:7])
    frame_x = (left - 1, left + width)
    frame_y = (top - 1, top + height)
    on_frame = off_frame = 0
    for x, y in differing_pixels(expected, shot):
        inside = frame_x[0] <= x <= frame_x[1] and frame_y[0] <= y <= frame_y[1]
        if inside and (x in frame_x or y in frame_y):
            on_frame += 1
        else:
            off_frame += 1
            if off_frame == 1:
                print(f"first pixel off the frame: ({x}, {y});", end=" ")
    print(f"{on_frame} pixels differ on the frame, {off_frame} elsewhere")
    return 0 if on_frame > 0 and off_frame == 0 else 1


sys.exit(main())
