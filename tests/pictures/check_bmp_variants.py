#!/usr/bin/env python3
"""Every kind of BMP file that ImageMagick and Pillow write, read by the program's reader (through
tessarik_picture_pixels) and compared pixel for pixel with what Pillow reads from the same file; and
run-length streams made here with every kind of code, compared with the pixels they encode.

    check_bmp_variants.py PATH/TO/tessarik_picture_pixels

Needs python3-pil and ImageMagick's `convert` (scripts/install-deps.sh installs both). Prints one
line per file and exits 1 when any file differs or the program cannot read it.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

tool = sys.argv[1]
failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL: " + message)


# ---- Sources -----------------------------------------------------------------------------------

W, H = 23, 17  # odd sizes: every row of every depth needs padding


def gradient():
    """Smooth colours: hundreds of distinct ones, so that a quantizer keeps about as many as asked."""
    im = Image.new("RGB", (W, H))
    im.putdata([(x * 11 % 256, y * 15 % 256, (x * y * 3 + 40) % 256) for y in range(H) for x in range(W)])
    return im


def flat_areas():
    """Few colours in horizontal bands and blocks: long runs for a run-length encoder, and short
    stretches that an encoder writes literally."""
    colours = [(250, 20, 20), (20, 200, 40), (30, 40, 220), (240, 240, 240), (10, 10, 10), (200, 180, 0),
               (120, 0, 160), (0, 150, 150), (90, 90, 90)]
    im = Image.new("RGB", (W, H))
    im.putdata([colours[(y // 3 + (x // 5 if y % 4 else x % 3)) % len(colours)] for y in range(H) for x in range(W)])
    return im


def with_alpha():
    im = gradient().convert("RGBA")
    im.putalpha(Image.frombytes("L", (W, H), bytes((x * 11 + y * 5) % 256 for y in range(H) for x in range(W))))
    return im


# ---- Writers -----------------------------------------------------------------------------------

def convert(args, source, name):
    """ImageMagick's convert, from a PNG of `source`, into NAME.bmp (or the prefix the args give)."""
    src = os.path.join(work, name + ".src.png")
    source.save(src)
    out = os.path.join(work, name + ".bmp")
    prefix = ""
    if args and args[0].endswith(":"):
        prefix, args = args[0], args[1:]
    subprocess.run(["convert", src] + args + [prefix + out], check=True)
    return out


def pillow(source, mode, name):
    out = os.path.join(work, name + ".bmp")
    image = source.convert(mode) if mode != "P" else source.quantize(colors=60)
    image.save(out, "BMP")
    return out


def header(path):
    """(bits per pixel, compression, height) as the file's info header gives them."""
    data = open(path, "rb").read()
    size = struct.unpack_from("<I", data, 14)[0]
    if size == 12:
        _, h, _, bits = struct.unpack_from("<HhHH", data, 18)
        return bits, 0, h
    _, h, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    return bits, compression, h


def top_down(path, name):
    """The same uncompressed picture with its rows stored top first (a negative height)."""
    data = bytearray(open(path, "rb").read())
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h, _, bits = struct.unpack_from("<iiHH", data, 18)
    stride = (w * bits + 31) // 32 * 4
    rows = [bytes(data[offset + r * stride: offset + (r + 1) * stride]) for r in range(h)]
    data[offset: offset + stride * h] = b"".join(reversed(rows))
    struct.pack_into("<i", data, 22, -h)
    out = os.path.join(work, name + ".bmp")
    open(out, "wb").write(data)
    return out


RLE_PALETTE = [((i * 90 + 30) % 256, (i * 40) % 256, 255 - i * 15) for i in range(16)]  # R, G, B


def rle_file(name, bits, w, h, stream, top_first=False):
    """A run-length BMP (RLE8 for 8 bits, RLE4 for 4) with RLE_PALETTE and the stream given."""
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in RLE_PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_first else h, 1, bits, 1 if bits == 8 else 2, len(stream),
                       2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    data = b"BM" + struct.pack("<IHHI", offset + len(stream), 0, 0, offset) + info + palette + stream
    out = os.path.join(work, name + ".bmp")
    open(out, "wb").write(data)
    return out


def rle_stream(bits, rows):
    """Encodes rows of indices (file order) with every kind of code: runs, literal runs (odd and
    even lengths), a delta over pixels of index 0, end of line and end of picture."""
    def run_at(row, x):
        n = 1
        while x + n < len(row) and n < 255 and row[x + n] == row[x]:
            n += 1
        return n

    out = bytearray()
    for y, row in enumerate(rows):
        x = 0
        while x < len(row):
            n = run_at(row, x)
            if row[x] == 0 and n >= 4 and x + n < len(row):
                out += bytes([0, 2, n, 0])  # a delta over pixels that keep the first colour
            elif n >= 3:
                out += bytes([n, row[x] * 17 if bits == 4 else row[x]])
            else:
                end = x + n  # a literal run, up to the next run of three or more
                while end < len(row) and end - x < 255 and run_at(row, end) < 3:
                    end += run_at(row, end)
                end = min(end, x + 255)
                if end - x < 3:  # too short to be literal: codes 1 and 2 are escapes
                    out += bytes([n, row[x] * 17 if bits == 4 else row[x]])
                else:
                    lit = row[x:end]
                    if bits == 4:
                        lit = lit + [0]
                        packed = bytes((lit[i] << 4) | lit[i + 1] for i in range(0, end - x, 2))
                    else:
                        packed = bytes(lit)
                    out += bytes([0, end - x]) + packed + (b"\0" if len(packed) % 2 else b"")
                    n = end - x
            x += n
        if y + 1 < len(rows):
            out += b"\0\0"
    return bytes(out + b"\0\1")


# ---- Comparison --------------------------------------------------------------------------------

def ours(path):
    run = subprocess.run([tool, path], capture_output=True)
    if run.returncode != 0:
        return None, run.stderr.decode(errors="replace").strip()
    line, _, pixels = run.stdout.partition(b"\n")
    w, h, alpha = (int(v) for v in line.split())
    return (w, h, alpha == 1, pixels), None


def theirs(path):
    with Image.open(path) as im:
        im.load()
        has_alpha = im.mode in ("RGBA", "LA", "PA") or "transparency" in im.info
        return im.width, im.height, has_alpha, im.convert("RGBA").tobytes()


def rle_pixels(rows, h, top_first):
    """What a run-length file of `rows` (file order, the rest of the picture left out) shows: the
    indices' colours, and the first colour where no row is given."""
    rows = rows + [[0] * len(rows[0])] * (h - len(rows))
    ordered = rows if top_first else list(reversed(rows))
    pixels = b"".join(bytes(RLE_PALETTE[i]) + b"\xff" for row in ordered for i in row)
    return len(rows[0]), h, False, pixels


def check(name, path, expect_bits=None, expect_compression=None, reference=None):
    bits, compression, _ = header(path)
    kind = "%s (%d bits, compression %d)" % (name, bits, compression)
    if expect_bits is not None and bits != expect_bits:
        fail("%s: the writer gave %d bits, not %d" % (kind, bits, expect_bits))
    if expect_compression is not None and compression != expect_compression:
        fail("%s: the writer gave compression %d, not %d" % (kind, compression, expect_compression))
    got, error = ours(path)
    if got is None:
        fail("%s: not read: %s" % (kind, error))
        return
    want = reference or theirs(path)
    if got[:3] != want[:3]:
        fail("%s: %dx%d alpha %s, expected %dx%d alpha %s" % ((kind,) + got[:3] + want[:3]))
        return
    if got[3] != want[3]:
        differ = [i // 4 for i in range(0, len(want[3]), 4) if got[3][i:i + 4] != want[3][i:i + 4]] or [0]
        first = differ[0] * 4
        fail("%s: %d of %d pixels differ, first at (%d, %d): %s, expected %s" % (
            kind, len(differ), got[0] * got[1], differ[0] % got[0], differ[0] // got[0],
            tuple(got[3][first:first + 4]), tuple(want[3][first:first + 4])))
        return
    print("ok   %s" % kind)


work = tempfile.mkdtemp(prefix="bmp-variants-")
try:
    g, f, a = gradient(), flat_areas(), with_alpha()
    # ImageMagick: the depths it picks from the colours, the header versions and the bit fields.
    check("convert -colors 200 (run-length by default)", convert(["-colors", "200"], g, "im_colors200"), 8, 1)
    check("convert -type palette", convert(["-type", "palette"], g, "im_palette"), 8, 1)
    check("convert -compress RLE -type palette, long runs", convert(["-compress", "RLE", "-type", "palette"], f,
                                                                   "im_rle"), 8, 1)
    check("convert -colors 16 -compress RLE", convert(["-colors", "16", "-compress", "RLE"], g, "im_colors16_rle"), 8, 1)
    check("convert -compress none -type palette", convert(["-compress", "none", "-type", "palette"], g,
                                                          "im_palette_raw"), 8, 0)
    check("convert -colors 16", convert(["-colors", "16"], g, "im_colors16"), 4, 0)
    check("convert -colors 9", convert(["-colors", "9"], f, "im_colors9"), 4, 0)
    check("convert -monochrome", convert(["-monochrome"], g, "im_mono"), 1, 0)
    check("convert -colors 2", convert(["-colors", "2"], f, "im_colors2"), 1, 0)
    check("convert -type truecolor", convert(["-type", "truecolor"], g, "im_truecolor"), 24, 0)
    check("convert with alpha (bit fields)", convert([], a, "im_alpha"), 32, 3)
    check("convert bmp:subtype=RGB565", convert(["-define", "bmp:subtype=RGB565"], g, "im_565"), 16, 3)
    check("convert bmp:subtype=RGB555", convert(["-define", "bmp:subtype=RGB555"], g, "im_555"), 16, 3)
    check("convert BMP3: (info header)", convert(["BMP3:"], g, "im_bmp3"), 24, 0)
    check("convert BMP3: -type palette", convert(["BMP3:", "-type", "palette"], g, "im_bmp3_palette"), 8, 1)
    check("convert BMP3: with alpha (dropped)", convert(["BMP3:"], a, "im_bmp3_alpha"), 24, 0)
    check("convert BMP2: (core header)", convert(["BMP2:"], g, "im_bmp2"), 24, 0)
    check("convert BMP2: -type palette", convert(["BMP2:", "-type", "palette"], f, "im_bmp2_palette"), 4, 0)
    # Pillow: each mode it saves.
    check("Pillow mode 1", pillow(g, "1", "pil_1"), 1, 0)
    check("Pillow mode L", pillow(g, "L", "pil_l"), 8, 0)
    check("Pillow mode P", pillow(g, "P", "pil_p"), 8, 0)
    check("Pillow mode RGB", pillow(g, "RGB", "pil_rgb"), 24, 0)
    check("Pillow mode RGBA", pillow(a, "RGBA", "pil_rgba"), 32, 0)
    # Rows stored top first.
    check("top-down 8 bits", top_down(pillow(g, "P", "pil_p_td_src"), "pil_p_td"), 8, 0)
    check("top-down 24 bits", top_down(pillow(g, "RGB", "pil_rgb_td_src"), "pil_rgb_td"), 24, 0)
    check("top-down 4 bits", top_down(convert(["-colors", "16", "-compress", "none"], g, "im_16_td_src"), "im_16_td"),
          4, 0)
    check("top-down 1 bit", top_down(pillow(g, "1", "pil_1_td_src"), "pil_1_td"), 1, 0)
    check("top-down 32 bits", top_down(convert([], a, "im_alpha_td_src"), "im_alpha_td"), 32, 3)
    # Run-length streams made here, with what Pillow and ImageMagick do not write: RLE4, deltas, odd
    # literal runs of nibbles, an early end of picture, a top-down file. They are compared with the
    # pixels they encode, not with Pillow 9.4's reading: it takes the two bytes after a delta's as
    # the delta, drops the last nibble of an odd literal run (and loses its place in the stream),
    # and refuses a stream that ends before the last row ("not enough image data"). Like Pillow,
    # a skipped pixel shows the first palette entry.
    rows = [[(x // 4 + y) % 16 if (x + y) % 7 else 0 for x in range(W)] for y in range(H)]
    rows[3] = [0] * 6 + [5] * 9 + [1, 2, 3, 4, 5, 6, 7, 8]  # a delta, a run and a literal run of 8
    rows[4] = [1, 2, 3] + [0] * 10 + [9, 8, 7, 6, 5, 4, 3, 2, 1, 0]  # a literal run of 3 (odd), a delta
    for bits in (8, 4):
        for top_first in (False, True):
            name = "RLE%d made here%s" % (bits, ", top-down" if top_first else "")
            path = rle_file("rle%d_%d" % (bits, top_first), bits, W, H, rle_stream(bits, rows), top_first)
            check(name, path, bits, 1 if bits == 8 else 2, rle_pixels(rows, H, top_first))
        # An end of picture after five rows: the rest keeps the first colour.
        path = rle_file("rle%d_early" % bits, bits, W, H, rle_stream(bits, rows[:5]))
        check("RLE%d made here, ending early" % bits, path, bits, None, rle_pixels(rows[:5], H, False))
    # A stream of runs and even literal runs only, which Pillow reads right: both agree.
    plain = [[(x + y) % 15 + 1 if x // 4 % 2 == 0 else y % 15 + 1 for x in range(W - 1)] for y in range(H)]
    for bits in (8, 4):
        check("RLE%d made here, as Pillow reads it" % bits, rle_file("rle%d_plain" % bits, bits, W - 1, H,
                                                                   rle_stream(bits, plain)), bits)
finally:
    shutil.rmtree(work)

if failures:
    print("%d failures" % failures)
    sys.exit(1)
print("all BMP variants read as Pillow reads them")
