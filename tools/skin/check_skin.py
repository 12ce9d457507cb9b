#!/usr/bin/python3
"""Checks the twelve skin images in a folder (default resources/).

    tools/skin/check_skin.py [DIR]

Every file must be a PNG with an IHDR of exactly its size, 8 bits per
channel, colour type 2 (RGB, no alpha), no interlacing and no transparency
chunk; the background must line up with the control layout: dark grooves
under every slider, labels inside their column, the title and the EBS
heading where the layout puts them. Prints each fault and exits 1 on any.
"""

import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import skin_layout as L  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SIGNATURE = b"\x89PNG\r\n\x1a\n"


class SkinFault(Exception):
    pass


def png_chunks(data):
    if data[:8] != SIGNATURE:
        raise SkinFault("no PNG signature")
    pos = 8
    while pos < len(data):
        if pos + 8 > len(data):
            raise SkinFault("chunk header cut short")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc_at = pos + 8 + length
        if crc_at + 4 > len(data):
            raise SkinFault(f"chunk {kind!r} cut short")
        crc, = struct.unpack(">I", data[crc_at:crc_at + 4])
        if zlib.crc32(kind + body) != crc:
            raise SkinFault(f"chunk {kind!r} has a bad checksum")
        yield kind, body
        pos = crc_at + 4


def check_png_header(path, width, height):
    """Raises SkinFault unless `path` is an 8-bit RGB, non-interlaced PNG of
    the given size without transparency."""
    with open(path, "rb") as f:
        data = f.read()
    chunks = list(png_chunks(data))
    if not chunks or chunks[0][0] != b"IHDR":
        raise SkinFault(f"{path}: IHDR is not the first chunk")
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    found = (w, h, depth, colour, interlace)
    if found != (width, height, 8, 2, 0):
        raise SkinFault(f"{path}: IHDR {w}x{h} depth {depth} colour type {colour} "
                        f"interlace {interlace}; want {width}x{height} depth 8 colour type 2 "
                        "interlace 0")
    kinds = [k for k, _ in chunks]
    if b"tRNS" in kinds:
        raise SkinFault(f"{path}: carries a transparency chunk")
    if b"IDAT" not in kinds or kinds[-1] != b"IEND":
        raise SkinFault(f"{path}: no image data or no end chunk")


def luma(p):
    r, g, b = p[:3]
    return (299 * r + 587 * g + 114 * b) // 1000


def light_box(px, x0, y0, x1, y1, threshold=170):
    """Bounding box of the pixels brighter than `threshold` in the inclusive
    rectangle, or None."""
    xs, ys = [], []
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if luma(px[x, y]) > threshold:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def check_background(path):
    from PIL import Image
    faults = []
    image = Image.open(path).convert("RGB")
    px = image.load()
    for y, label in L.SLIDERS:
        for gy in range(y + L.GROOVE_TOP, y + L.GROOVE_BOTTOM + 1):
            for gx in range(L.GROOVE_X0, L.GROOVE_X1 + 1):
                if luma(px[gx, gy]) > 48:
                    faults.append(f"groove of slider at y {y} is not dark at ({gx}, {gy})")
                    break
        # The panel just outside the groove's ends is not groove.
        for gx in (L.GROOVE_X0 - 1, L.GROOVE_X1 + 1):
            if luma(px[gx, y + 4]) < 20:
                faults.append(f"groove of slider at y {y} runs past x {gx}")
        box = light_box(px, 3, y - 4, L.GROOVE_X0 - 2, y + 12)
        if box is None:
            faults.append(f"no label beside the slider at y {y}")
        elif box[0] < L.LABEL_X0 or box[2] > L.LABEL_X1 or box[1] != y + 1:
            faults.append(f"label {label!r} spans {box}, outside x {L.LABEL_X0}-{L.LABEL_X1} "
                          f"or not level with y {y}")
    heading = light_box(px, 33, 180, 170, 198)
    if heading != L.HEADING_BOX:
        faults.append(f"heading spans {heading}, want {L.HEADING_BOX}")
    title = light_box(px, 36, 3, 180, 20, threshold=200)
    if title is None or (title[1], title[3]) != L.TITLE_ROWS:
        faults.append(f"title spans {title}, want rows {L.TITLE_ROWS}")
    elif abs((title[0] + title[2]) - (L.WIDTH - 1)) > 1:
        faults.append(f"title spans {title}, not centred")
    return faults


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "resources")
    faults = []
    for image_id, (name, w, h) in sorted(L.IMAGES.items()):
        path = os.path.join(folder, name)
        try:
            check_png_header(path, w, h)
        except (OSError, SkinFault) as e:
            faults.append(f"{image_id}: {e}")
    if not faults:
        faults += check_background(os.path.join(folder, L.IMAGES[111][0]))
    for f in faults:
        print(f"check_skin: {f}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
