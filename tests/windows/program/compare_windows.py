#!/usr/bin/env python3
"""Compares the Windows window's client area with the Linux window's, both PPM (P6) files:
   compare_windows.py WINDOWS.ppm LINUX.ppm
Same background (the corners), and the same colours in about the same amounts (the card, the
glow, the bars, the texts): the two colour histograms, 4 bits per channel, overlap by at least
90 %. Positions may differ by the size of the Windows frame; animation phases differ a little."""
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    if parts[0] != b"P6" or parts[3] != b"255":
        sys.exit(f"{path}: not an 8-bit P6 image")
    width, height = int(parts[1]), int(parts[2])
    pixels = parts[4]
    if len(pixels) != width * height * 3:
        sys.exit(f"{path}: truncated")
    return width, height, pixels


def block_mean(image, x0, y0, size=10):
    width, _, pixels = image
    total = [0, 0, 0]
    for y in range(y0, y0 + size):
        row = (y * width + x0) * 3
        for i in range(size):
            for c in range(3):
                total[c] += pixels[row + i * 3 + c]
    return [t / (size * size) for t in total]


def histogram(image):
    _, _, pixels = image
    counts = {}
    for i in range(0, len(pixels), 3):
        key = (pixels[i] >> 4, pixels[i + 1] >> 4, pixels[i + 2] >> 4)
        counts[key] = counts.get(key, 0) + 1
    total = len(pixels) // 3
    return {k: v / total for k, v in counts.items()}


def main():
    win, lin = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
    problems = []
    for name, (wx, wy), (lx, ly) in (
        ("top-left background", (5, 5), (5, 5)),
        ("bottom-left background", (5, win[1] - 15), (5, lin[1] - 15)),
        ("bottom-right background", (win[0] - 15, win[1] - 15), (lin[0] - 15, lin[1] - 15)),
    ):
        a, b = block_mean(win, wx, wy), block_mean(lin, lx, ly)
        if max(abs(p - q) for p, q in zip(a, b)) > 8:
            problems.append(f"{name}: Windows {a} vs Linux {b}")
    hw, hl = histogram(win), histogram(lin)
    overlap = sum(min(v, hl.get(k, 0.0)) for k, v in hw.items())
    # The card's fill and the bright cyan of its border and logo, present in both. The fill is a
    # gradient that the card's sheen moves across, so it is taken as all its dark bluish colours
    # (more blue than red, no channel above a third), not as one bin of it.
    def share(h, test):
        return sum(v for k, v in h.items() if test(k))
    cyan = lambda k: k[2] >= 10 and k[1] >= 10 and k[0] <= 6
    card = lambda k: k[2] > k[0] and max(k) <= 5
    for name, test in (("bright cyan", cyan), ("card fill", card)):
        a, b = share(hw, test), share(hl, test)
        if b == 0 or not 0.6 <= a / b <= 1.6:
            problems.append(f"{name}: {a:.4f} of the Windows window vs {b:.4f} of the Linux one")
    print(f"sizes: Windows client {win[0]}x{win[1]}, Linux {lin[0]}x{lin[1]}; "
          f"colour histogram overlap {overlap:.3f}")
    if overlap < 0.9:
        problems.append(f"colour histograms overlap by only {overlap:.3f}")
    if problems:
        print("\n".join(problems))
        sys.exit(1)


main()
