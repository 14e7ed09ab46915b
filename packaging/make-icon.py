#!/usr/bin/env python3
"""Writes the program's icon, tessarik.svg: a 4 x 4 mosaic of tiles (one of them round) whose
colours run from a sunset sky down to a lake. The PNGs in icons/ are made from it with
`make-icons.sh` (rsvg-convert, Debian's librsvg2-bin)."""
stops = [(0xf7, 0xb0, 0x4f), (0xe8, 0x6a, 0x6f), (0x8e, 0x5c, 0xc4), (0x2f, 0x7f, 0xc1)]


def colour(t):
    t = min(max(t, 0.0), 1.0) * (len(stops) - 1)
    i = min(int(t), len(stops) - 2)
    f = t - i
    return tuple(round(a + (b - a) * f) for a, b in zip(stops[i], stops[i + 1]))


n, size, margin, gap = 4, 256, 20, 6
cell = (size - 2 * margin - (n - 1) * gap) / n
shapes = []
for row in range(n):
    for col in range(n):
        # Down the rows and a little across: a diagonal light, as in a photo of an evening sky.
        t = (row + 0.35 * col) / (n - 1 + 0.35 * (n - 1))
        r, g, b = colour(t)
        x, y = margin + col * (cell + gap), margin + row * (cell + gap)
        fill = "#%02x%02x%02x" % (r, g, b)
        if (row, col) == (1, 2):
            shapes.append(f'<circle cx="{x + cell / 2:.1f}" cy="{y + cell / 2:.1f}" r="{cell / 2:.1f}" fill="{fill}"/>')
        else:
            shapes.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{cell:.1f}" height="{cell:.1f}" rx="6" fill="{fill}"/>')
body = "\n  ".join(shapes)
open("tessarik.svg", "w").write(f'''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
  <rect x="4" y="4" width="{size - 8}" height="{size - 8}" rx="28" fill="#263238"/>
  {body}
</svg>
''')
