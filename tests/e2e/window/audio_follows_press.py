"""Checks that a knob drag during real-time play changed the audio from then on.

usage: audio_follows_press.py PLAYED.wav STEADY.wav SHOWN PRESSED QUIT

PLAYED is what dsp_host wrote; STEADY is the native renderer's output of the same
input with the settings the run began with. SHOWN, PRESSED and QUIT are the wall
clock (seconds) when the window was seen, the knob pressed and quit sent. Prints
one line; exits 0 when the audio equals STEADY up to the press, differs from
then to the end, and its last two seconds are louder.
"""
import array
import math
import sys
import wave

RATE = 44100
CHANNELS = 2


def samples(path):
    with wave.open(path) as w:
        return array.array("h", w.readframes(w.getnframes()))


def rms(values):
    return math.sqrt(sum(x * x for x in values) / max(len(values), 1))


def main(played_path, steady_path, shown, pressed, quit_sent):
    played, steady = samples(played_path), samples(steady_path)
    n = min(len(played), len(steady))
    chunk = 4096
    start = next((i for i in range(0, n, chunk) if played[i:i + chunk] != steady[i:i + chunk]), None)
    if start is None:
        return False, "the processed audio never changed"
    first = next(i for i in range(start, n) if played[i] != steady[i]) // CHANNELS
    frames = len(played) // CHANNELS

    # How much audio had played at the press, estimated from both ends of the run:
    # playback starts once the window is shown and stops at the quit. A late start
    # or a late quit makes its estimate too high, so the smaller one counts, less a
    # margin for the host's buffering: the audio may lag the pointer, never lead it.
    from_start = pressed - shown
    from_end = frames / RATE - (quit_sent - pressed)
    earliest = int((min(from_start, from_end) - 0.5) * RATE)

    tail = slice(n - 2 * RATE * CHANNELS, n)  # the last two seconds played
    louder = rms(played[tail]) / max(rms(steady[tail]), 1e-9)
    ok = earliest <= first < frames - 2 * RATE and louder > 1.2 and played[tail] != steady[tail]
    return ok, (f"audio identical to the steady render for {first / RATE:.2f} s "
                f"(press after about {min(from_start, from_end):.2f} s of audio), then different "
                f"to the end; last 2 s {louder:.2f} times as loud")


if __name__ == "__main__":
    ok, line = main(sys.argv[1], sys.argv[2], *map(float, sys.argv[3:6]))
    print(line)
    sys.exit(0 if ok else 1)
