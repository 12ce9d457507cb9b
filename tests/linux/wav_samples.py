#!/usr/bin/env python3
"""Compares the samples of WAV files as the plug-ins' hosts write them.

    wav_samples.py same A.wav B.wav [--tolerance X]
        A and B hold the same samples (16-bit over 32768, or 32-bit float),
        none further apart than X (default 0: equal values).
    wav_samples.py truncates FLOAT.wav PCM16.wav
        Every float sample x 32768 truncates to the 16-bit sample, save where
        the float's rounding carried the value onto the next whole number away
        from zero; prints how many did.
    wav_samples.py floors PCM16.wav FLOAT.wav
        Every 16-bit sample is the float sample x 32768 rounded down, held
        to the 16-bit range (how applyplugin writes).
    wav_samples.py differ A.wav B.wav
        Succeeds when the samples differ.
    wav_samples.py same_from A.wav A_FRAME B.wav B_FRAME [--tolerance X]
        A from frame A_FRAME on holds B's samples from frame B_FRAME to its
        end, as for `same` (A may go on).
    wav_samples.py first_sound A.wav
        Prints the number of the first frame with a sample other than 0.
    wav_samples.py gain IN.wav OUT.wav FROM_FRAME
        Prints OUT's level over IN's in dB (RMS of every channel from
        frame FROM_FRAME on).
"""
import math
import struct
import sys


def samples(path):
    """Sample values as floats, 16-bit ones over 32768, and the channel count."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"wav_samples: {path} is not a WAV file")
    at, kind, channels, bits, body = 12, None, None, None, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if chunk == b"fmt ":
            kind, channels = struct.unpack_from("<HH", data, at + 8)
            bits = struct.unpack_from("<H", data, at + 22)[0]
            if kind == 0xFFFE:  # extensible: the real kind opens the sub-format
                kind = struct.unpack_from("<H", data, at + 32)[0]
        elif chunk == b"data":
            body = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    if (kind, bits) == (1, 16):
        values = [v / 32768.0 for v in struct.unpack(f"<{len(body) // 2}h", body)]
    elif (kind, bits) == (3, 32):
        values = list(struct.unpack(f"<{len(body) // 4}f", body))
    else:
        sys.exit(f"wav_samples: {path}: format {kind} with {bits} bits is not read here")
    return values, channels


def same(a_path, b_path, tolerance, a_from=None, b_from=0):
    (a, ca), (b, cb) = samples(a_path), samples(b_path)
    if a_from is not None:
        b = b[b_from * cb:]
        a = a[a_from * ca:a_from * ca + len(b)]
    if ca != cb or len(a) != len(b):
        print(f"{a_path} and {b_path}: {ca} vs {cb} channels, {len(a)} vs {len(b)} samples")
        return 1
    differing = sum(1 for x, y in zip(a, b) if x != y)
    largest = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    print(f"{differing} of {len(a)} samples differ, largest difference {largest:.3g}")
    return 0 if largest <= tolerance else 1


def truncates(float_path, pcm_path):
    (f, cf), (p, cp) = samples(float_path), samples(pcm_path)
    if cf != cp or len(f) != len(p):
        print(f"{float_path} and {pcm_path} differ in shape")
        return 1
    carried = wrong = 0
    for x, y in zip(f, p):
        scaled, want = x * 32768.0, round(y * 32768.0)
        if math.trunc(scaled) == want:
            continue
        if scaled == math.trunc(scaled) and abs(scaled) == abs(want) + 1:
            carried += 1
        else:
            wrong += 1
    print(f"{len(f)} samples: {carried} carried onto the next whole number by rounding, {wrong} wrong")
    return 0 if wrong == 0 else 1


def floors(pcm_path, float_path):
    (p, cp), (f, cf) = samples(pcm_path), samples(float_path)
    if cf != cp or len(f) != len(p):
        print(f"{pcm_path} and {float_path} differ in shape")
        return 1
    wrong = sum(1 for x, y in zip(f, p) if max(-32768, min(32767, math.floor(x * 32768.0))) != round(y * 32768.0))
    print(f"{len(f)} samples: {wrong} not the float sample rounded down")
    return 0 if wrong == 0 else 1


def main():
    args = sys.argv[1:]
    tolerance = 0.0
    if "--tolerance" in args:
        at = args.index("--tolerance")
        tolerance = float(args[at + 1])
        del args[at:at + 2]
    if len(args) == 3 and args[0] == "same":
        return same(args[1], args[2], tolerance)
    if len(args) == 5 and args[0] == "same_from":
        return same(args[1], args[3], tolerance, int(args[2]), int(args[4]))
    if len(args) == 2 and args[0] == "first_sound":
        values, channels = samples(args[1])
        first = next((i for i, v in enumerate(values) if v != 0), None)
        if first is None:
            sys.exit(f"wav_samples: {args[1]} is silent")
        print(first // channels)
        return 0
    if len(args) == 4 and args[0] == "gain":
        (a, ca), (b, cb) = samples(args[1]), samples(args[2])
        a, b = a[int(args[3]) * ca:], b[int(args[3]) * cb:]
        print(f"{10 * math.log10(sum(x * x for x in b) / sum(x * x for x in a)):.2f}")
        return 0
    if len(args) == 3 and args[0] == "truncates":
        return truncates(args[1], args[2])
    if len(args) == 3 and args[0] == "floors":
        return floors(args[1], args[2])
    if len(args) == 3 and args[0] == "differ":
        (a, _), (b, _) = samples(args[1]), samples(args[2])
        return 0 if a != b else 1
    sys.exit(__doc__.strip())


if __name__ == "__main__":
    sys.exit(main())
