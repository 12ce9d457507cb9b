#!/usr/bin/env python3
"""Compares two 16-bit PCM WAV files sample by sample.

    wav_difference.py A.wav B.wav [--max-lsb N]

Prints how many samples differ and by how much at most; exits 1 when the
formats or lengths differ, or when a difference exceeds N (default: any).
"""
import array
import sys
import wave


def samples(path):
    with wave.open(path, "rb") as f:
        if f.getsampwidth() != 2:
            sys.exit(f"wav_difference: {path} is not 16-bit")
        data = array.array("h", f.readframes(f.getnframes()))
        return (f.getnchannels(), f.getframerate()), data


def main():
    args = sys.argv[1:]
    limit = 0
    if "--max-lsb" in args:
        at = args.index("--max-lsb")
        limit = int(args[at + 1])
        del args[at:at + 2]
    if len(args) != 2:
        sys.exit(__doc__.strip())
    (format_a, a), (format_b, b) = samples(args[0]), samples(args[1])
    if format_a != format_b or len(a) != len(b):
        print(f"formats or lengths differ: {format_a} {len(a)} vs {format_b} {len(b)}")
        return 1
    differing = sum(1 for x, y in zip(a, b) if x != y)
    largest = max((abs(x - y) for x, y in zip(a, b)), default=0)
    print(f"{differing} of {len(a)} samples differ ({100.0 * differing / max(len(a), 1):.4f} %), "
          f"largest difference {largest} LSB")
    return 0 if largest <= limit else 1


if __name__ == "__main__":
    sys.exit(main())
