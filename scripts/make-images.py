#!/usr/bin/env python3
"""Draws the images of an installation into install/qvoimg/ (or the folder given).

Usage: make-images.py [OUTPUT_DIR]

Standard library only: the GIF and PNG encoders are below. The output is the same bytes on
every run, so the generated files can be committed and checked for drift.

- common/: the spacer, the tree icons of the table index, the message-screen icons, the
  favicon, the sort marks of the list captions and the buttons that move list rows.
- common/01 .. common/12/: the head bar's tab images in each colour scheme (top_menu_1..3
  the current module's tab, top_menu_4..6 the other tabs: left edge, middle, right edge) and
  the head bar's mark.
"""
import math
import pathlib
import struct
import sys
import zlib

# Colour schemes of the screens' style sheet: normal, dark and light backgrounds and the
# font colour that the screens use on the normal background.
SCHEMES = {
    1: ("#cccccc", "#666666", "#f5f5f5", "#000000"),
    2: ("#f4a460", "#a52a2a", "#f5deb3", "#000000"),
    3: ("#ff6666", "#dc143c", "#ffcccc", "#ffffff"),
    4: ("#ffcccc", "#ff6699", "#fff0f5", "#000000"),
    5: ("#ffcc33", "#ff9933", "#fff8dc", "#000000"),
    6: ("#f0e68c", "#deb887", "#fafad2", "#000000"),
    7: ("#90ee90", "#66cc99", "#f0fff0", "#000000"),
    8: ("#99cc66", "#556b2f", "#eee8aa", "#000000"),
    9: ("#408080", "#004040", "#99cccc", "#ffffff"),
    10: ("#3366cc", "#00008b", "#99ccff", "#ffffff"),
    11: ("#99ccff", "#6495ed", "#f0f8ff", "#000000"),
    12: ("#ccccff", "#9999ff", "#e6e6fa", "#000000"),
}

WHITE = (255, 255, 255)
TRANSPARENT = (0, 0, 0, 0)

TAB_HEIGHT = 25
TAB_EDGE_WIDTH = 10
TAB_MIDDLE_WIDTH = 80
TAB_RADIUS = 4.0

# Supersampling grid per pixel for the smooth shapes (coverage in steps of 1/16).
SUBSAMPLES = 4


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    """The colour a fraction t of the way from a to b."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


class Image:
    def __init__(self, width, height, fill=TRANSPARENT):
        self.width = width
        self.height = height
        self.pixels = [fill] * (width * height)

    def set(self, x, y, colour):
        self.pixels[y * self.width + x] = colour

    def get(self, x, y):
        return self.pixels[y * self.width + x]


# --- encoders ---------------------------------------------------------------------------


def encode_png(image):
    rows = bytearray()
    for y in range(image.height):
        rows.append(0)
        for x in range(image.width):
            rows.extend(image.get(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def lzw_codes(indices, min_code_size):
    """Yields (code, width in bits) pairs of the GIF variant of LZW."""
    clear = 1 << min_code_size
    end = clear + 1
    table = {}
    next_code = end + 1
    width = min_code_size + 1
    yield clear, width
    prefix = indices[0]
    for index in indices[1:]:
        key = (prefix, index)
        if key in table:
            prefix = table[key]
            continue
        yield prefix, width
        if next_code == 4096:
            # Table full: start over, as every decoder expects after a clear code.
            yield clear, width
            table = {}
            next_code = end + 1
            width = min_code_size + 1
        else:
            table[key] = next_code
            next_code += 1
            # The decoder adds its entry one code later, so it widens when next_code - 1
            # reaches the power of two.
            if next_code > (1 << width) and width < 12:
                width += 1
        prefix = index
    yield prefix, width
    yield end, width


def encode_gif(image):
    """GIF89a with one global colour table; pixels with alpha below 128 are transparent."""
    colours = []
    lookup = {}
    transparent = any(p[3] < 128 for p in image.pixels)
    if transparent:
        colours.append((0, 0, 0))
    indices = []
    for r, g, b, a in image.pixels:
        if a < 128:
            indices.append(0)
            continue
        colour = (r, g, b)
        if colour not in lookup:
            lookup[colour] = len(colours)
            colours.append(colour)
        indices.append(lookup[colour])
    if len(colours) > 256:
        raise ValueError("more than 256 colours")
    bits = 1
    while (1 << bits) < len(colours):
        bits += 1
    palette = colours + [(0, 0, 0)] * ((1 << bits) - len(colours))

    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", image.width, image.height, 0x80 | (bits - 1), 0, 0)
    for colour in palette:
        out += bytes(colour)
    if transparent:
        out += b"\x21\xf9\x04" + struct.pack("<BHB", 0x01, 0, 0) + b"\x00"
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, image.width, image.height, 0)

    min_code_size = max(2, bits)
    data = bytearray()
    accumulator = 0
    count = 0
    for code, width in lzw_codes(indices, min_code_size):
        accumulator |= code << count
        count += width
        while count >= 8:
            data.append(accumulator & 0xFF)
            accumulator >>= 8
            count -= 8
    if count:
        data.append(accumulator & 0xFF)
    out.append(min_code_size)
    for start in range(0, len(data), 255):
        block = data[start:start + 255]
        out.append(len(block))
        out += block
    out += b"\x00\x3b"
    return bytes(out)


# --- smooth shapes ----------------------------------------------------------------------


def coverage(inside, x, y):
    """Fraction of pixel (x, y) for which inside(px, py) holds, on a fixed subgrid."""
    hits = 0
    for j in range(SUBSAMPLES):
        for i in range(SUBSAMPLES):
            if inside(x + (i + 0.5) / SUBSAMPLES, y + (j + 0.5) / SUBSAMPLES):
                hits += 1
    return hits / (SUBSAMPLES * SUBSAMPLES)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(1.0, max(0.0, t))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def polygon_distance(px, py, points):
    """Signed distance to a convex polygon given clockwise on screen: negative inside."""
    best = float("inf")
    inside = True
    for k, (ax, ay) in enumerate(points):
        bx, by = points[(k + 1) % len(points)]
        best = min(best, segment_distance(px, py, ax, ay, bx, by))
        if (bx - ax) * (py - ay) - (by - ay) * (px - ax) < 0:
            inside = False
    return -best if inside else best


def paint(image, layers):
    """Paints (inside, colour) layers over a transparent image, later layers on top."""
    for y in range(image.height):
        for x in range(image.width):
            r = g = b = a = 0.0
            for inside, colour in layers:
                c = coverage(inside, x, y)
                if c == 0:
                    continue
                r = colour[0] * c + r * (1 - c)
                g = colour[1] * c + g * (1 - c)
                b = colour[2] * c + b * (1 - c)
                a = c + a * (1 - c)
            if a > 0:
                image.set(x, y, (round(r / a), round(g / a), round(b / a), round(a * 255)))


# --- tabs of the head bar ---------------------------------------------------------------


def in_top_corner(px, py, left, radius):
    """Inside the area right of `left` and below y=0 with a rounded top-left corner."""
    if px < left or py < 0:
        return False
    cx, cy = left + radius, radius
    if px < cx and py < cy:
        return math.hypot(px - cx, py - cy) <= radius
    return True


def tab_image(part, top, bottom, outline):
    """One of the three pieces of a tab: 'left', 'middle' or 'right'.

    The tab has a one-pixel outline on its top and sides, rounded top corners and a fill
    that runs from `top` to `bottom`; outside the rounded corners it is transparent and the
    half-covered corner pixels are blended with white, the head bar's background.
    """
    width = TAB_MIDDLE_WIDTH if part == "middle" else TAB_EDGE_WIDTH
    image = Image(width, TAB_HEIGHT)
    for y in range(TAB_HEIGHT):
        fill = mix(top, bottom, y / (TAB_HEIGHT - 1))
        for x in range(width):
            mx = width - 1 - x if part == "right" else x
            if part == "middle":
                outer = 1.0
                inner = 0.0 if y == 0 else 1.0
            else:
                outer = coverage(lambda px, py: in_top_corner(px, py, 1, TAB_RADIUS), mx, y)
                inner = coverage(lambda px, py: in_top_corner(px, py - 1, 2, TAB_RADIUS - 1),
                                 mx, y)
            if outer == 0:
                continue
            colour = tuple(
                round(w * (1 - outer) + o * (outer - inner) + f * inner)
                for w, o, f in zip(WHITE, outline, fill))
            image.set(x, y, colour + (255,))
    return image


def tab_images(scheme):
    """The six tab images of a scheme: the current module's tab in the dark colour, the
    others in the normal colour, under the tab names that the head bar writes in the dark
    and normal font colours. The normal colour joins the band below the tabs."""
    normal, dark, _, _ = (rgb(c) for c in SCHEMES[scheme])
    current = (mix(dark, WHITE, 0.25), dark, mix(dark, (0, 0, 0), 0.3))
    other = (mix(normal, WHITE, 0.35), normal, mix(normal, (0, 0, 0), 0.22))
    images = {}
    for first, (top, bottom, outline) in ((1, current), (4, other)):
        for offset, part in enumerate(("left", "middle", "right")):
            images[f"top_menu_{first + offset}.gif"] = tab_image(part, top, bottom, outline)
    return images


def head_mark(scheme):
    """The database mark at the left of the head bar, in the scheme's dark colour."""
    return database_mark(rgb(SCHEMES[scheme][1]), 20)


def database_mark(dark, size):
    """A database cylinder with two bands in a dark colour, drawn on a square of `size`
    pixels (the head bar's mark at 20, the favicon at 32)."""
    scale = size / 20
    cx, half, rim = 10.0 * scale, 7.0 * scale, 2.6 * scale
    top, bottom = 4.0 * scale, 16.0 * scale

    def body(px, py):
        if abs(px - cx) > half:
            return False
        if top <= py <= bottom:
            return True
        centre = top if py < top else bottom
        return ((px - cx) / half) ** 2 + ((py - centre) / rim) ** 2 <= 1

    def lid(px, py):
        return (((px - cx) / (half - 1.2 * scale)) ** 2 +
                ((py - top) / (rim - 1.0 * scale)) ** 2 <= 1)

    def band(level):
        def inside(px, py):
            if abs(px - cx) > half - 0.6 * scale:
                return False
            curve = level + rim * math.sqrt(max(0.0, 1 - ((px - cx) / half) ** 2))
            return curve - 0.45 * scale <= py <= curve + 0.45 * scale
        return inside

    image = Image(size, size)
    paint(image, [(body, dark), (lid, mix(dark, WHITE, 0.55)),
                  (band(top + 4.0 * scale), mix(dark, WHITE, 0.7)),
                  (band(top + 8.0 * scale), mix(dark, WHITE, 0.7))])
    return image


# The favicon's colour: the blue of the screens' links, one mark for every scheme.
FAVICON_COLOUR = "#2a5d8f"


# --- icons of the message screens -------------------------------------------------------


def message_icon(kind):
    size = 32
    image = Image(size, size)
    white = (255, 255, 255)
    if kind == "warn":
        triangle = [(16.0, 5.5), (27.5, 26.0), (4.5, 26.0)]
        layers = [
            (lambda px, py: polygon_distance(px, py, triangle) <= 2.5, (0xE3, 0x9B, 0x0B)),
            (lambda px, py: segment_distance(px, py, 16, 11.5, 16, 19) <= 1.7, white),
            (lambda px, py: math.hypot(px - 16, py - 23.2) <= 1.9, white),
        ]
    elif kind == "err":
        layers = [
            (lambda px, py: math.hypot(px - 16, py - 16) <= 14, (0xD6, 0x45, 0x41)),
            (lambda px, py: segment_distance(px, py, 10.5, 10.5, 21.5, 21.5) <= 1.7, white),
            (lambda px, py: segment_distance(px, py, 21.5, 10.5, 10.5, 21.5) <= 1.7, white),
        ]
    else:
        cx, cy, radius = 16.0, 12.6, 4.6
        end = math.radians(-55)
        end_x, end_y = cx + radius * math.cos(end), cy - radius * math.sin(end)

        def hook(px, py):
            angle = math.atan2(cy - py, px - cx)
            on_ring = abs(math.hypot(px - cx, py - cy) - radius) <= 1.7
            return on_ring and (angle >= end or angle <= -math.radians(170))

        layers = [
            (lambda px, py: math.hypot(px - 16, py - 16) <= 14, (0x3B, 0x7D, 0xD8)),
            (hook, white),
            (lambda px, py: segment_distance(px, py, end_x, end_y, 16, 18.6) <= 1.7, white),
            (lambda px, py: math.hypot(px - 16, py - 23.4) <= 1.9, white),
        ]
    paint(image, layers)
    return image


# --- pixel icons of the table index -----------------------------------------------------

ICON_COLOURS = {
    ".": None,
    "B": "#a67c1b",  # folder outline
    "H": "#fde7a4",  # folder highlight
    "F": "#f5cd5b",  # folder face
    "S": "#deaa38",  # folder shade
    "T": "#eabb4f",  # inside of an open folder
    "G": "#4a6a8c",  # magnifier rim and handle
    "L": "#d6e8f8",  # magnifier lens
    "l": "#b9b9b9",  # tree line
    "C": "#5f6b78",  # paper clip
    "D": "#8c939b",  # document outline
    "W": "#ffffff",  # document face
    "E": "#e3e6ea",  # document fold and lines
}

ICONS = {
    "folder.gif": """
        ................
        ................
        .BBBBB..........
        BHHHHHB.........
        BHFFFFFBBBBBBBB.
        BHHHHHHHHHHHHHHB
        BHFFFFFFFFFFFFSB
        BHFFFFFFFFFFFFSB
        BHFFFFFFFFFFFFSB
        BHFFFFFFFFFFFFSB
        BHFFFFFFFFFFFFSB
        BHFFFFFFFFFFFFSB
        BHFFFFFFFFFFFFSB
        BSSSSSSSSSSSSSSB
        .BBBBBBBBBBBBBB.
        ................
    """,
    "folder_open.gif": """
        ................
        ................
        .BBBBB..........
        BHHHHHB.........
        BHTTTTTBBBBBBB..
        BHTTTTTTTTTTTB..
        BHTTBBBBBBBBBBBB
        BHTBHHHHHHHHHHHB
        BHTBHFFFFFFFFFSB
        BHBHFFFFFFFFFFB.
        BHBHFFFFFFFFFSB.
        BBHFFFFFFFFFFB..
        BBHFFFFFFFFFSB..
        BHSSSSSSSSSSSB..
        .BBBBBBBBBBBB...
        ................
    """,
    "ic_search_folder.gif": """
        ................
        ................
        .BBBBB..........
        BHHHHHB.........
        BHFFFFFBBBBBBBB.
        BHHHHHHHHHHHHHHB
        BHFFFFFFFFFFFFSB
        BHFFFFFFGGGFFFSB
        BHFFFFFGLLLGFFSB
        BHFFFFGLLLLLGFSB
        BHFFFFGLLLLLGFSB
        BHFFFFGLLLLLGFSB
        BHFFFFFGLLLGGFSB
        BSSSSSSSGGGSGGSB
        .BBBBBBBBBBBBGGG
        ..............GG
    """,
    "ic_attach.gif": """
        ................
        .........CCCC...
        ........C....C..
        .......C..CC..C.
        ......C..C..C.C.
        .....C..C...C.C.
        ....C..C...C..C.
        ...C..C...C..C..
        ..C..C...C..C...
        ..C.C...C..C....
        ..C.C..C..C.....
        ..C..CC..C......
        ...C....C.......
        ....CCCC........
        ................
        ................
    """,
    "ic_nodef.gif": """
        ................
        ...DDDDDDDD.....
        ...DWWWWWWDD....
        ...DWWWWWWDED...
        ...DWWWWWWDDDD..
        ...DWWWWWWWWWD..
        ...DWEEEEEEEWD..
        ...DWWWWWWWWWD..
        ...DWEEEEEEEWD..
        ...DWWWWWWWWWD..
        ...DWEEEEEEEWD..
        ...DWWWWWWWWWD..
        ...DWEEEEEWWWD..
        ...DWWWWWWWWWD..
        ...DDDDDDDDDDD..
        ................
    """,
    "ic_T.gif": """
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......lllllllll
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
    """,
    "ic_L.gif": """
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......l........
        .......lllllllll
        ................
        ................
        ................
        ................
        ................
        ................
        ................
    """,
}


def pixel_icon(art):
    rows = art.split()
    image = Image(len(rows[0]), len(rows))
    for y, row in enumerate(rows):
        if len(row) != image.width:
            raise ValueError(f"row {y} is {len(row)} pixels wide")
        for x, key in enumerate(row):
            colour = ICON_COLOURS[key]
            if colour is not None:
                image.set(x, y, rgb(colour) + (255,))
    return image


# --- sort marks and row move buttons of the lists -------------------------------------

# The sort marks stand beside the caption links on the list's light caption row.
SORT_MARK_COLOUR = "#4d5661"
SORT_MARK_WIDTH, SORT_MARK_HEIGHT = 12, 8

MOVE_BUTTON_SIZE = 18
MOVE_BUTTON_OUTLINE = "#8c939b"
MOVE_BUTTON_FACE = "#f5f6f7"
MOVE_BUTTON_ARROW = "#3d4650"


def flipped(image):
    """The image upside down."""
    out = Image(image.width, image.height)
    for y in range(image.height):
        for x in range(image.width):
            out.set(x, image.height - 1 - y, image.get(x, y))
    return out


def sort_mark():
    """The ascending mark: a triangle pointing up, pixel exact so that it needs no blending
    with the caption row's colour."""
    image = Image(SORT_MARK_WIDTH, SORT_MARK_HEIGHT)
    colour = rgb(SORT_MARK_COLOUR) + (255,)
    for row, half in enumerate((1, 2, 3, 4)):
        for x in range(SORT_MARK_WIDTH // 2 - half, SORT_MARK_WIDTH // 2 + half):
            image.set(x, 2 + row, colour)
    return image


def move_button(pointing_up, triangles):
    """A move button: a light face in an outline with cut corners (the buttons stand on every
    scheme's colour, so no pixel is half transparent) and one or two triangles, each given by
    the rows of its apex and its base as drawn on the up button."""
    size = MOVE_BUTTON_SIZE
    last = size - 1

    def outline(px, py):
        x, y = int(px), int(py)
        return not (x in (0, last) and y in (0, last))

    def face(px, py):
        return 1 <= px < last and 1 <= py < last

    def highlight(px, py):
        return 2 <= px < last - 1 and 1 <= py < 2

    layers = [(outline, rgb(MOVE_BUTTON_OUTLINE)), (face, rgb(MOVE_BUTTON_FACE)),
              (highlight, WHITE)]
    for apex, base in triangles:
        if not pointing_up:
            apex, base = size - apex, size - base
        # Clockwise on screen whichever way the triangle points.
        left, right = (4.5, 13.5) if pointing_up else (13.5, 4.5)
        points = [(9.0, apex), (right, base), (left, base)]
        layers.append((lambda px, py, p=points: polygon_distance(px, py, p) <= 0,
                       rgb(MOVE_BUTTON_ARROW)))
    image = Image(size, size)
    paint(image, layers)
    return image


def move_buttons():
    """The buttons that move the chosen rows one place (one triangle) or five places (two
    triangles) up or down."""
    one = [(5.0, 12.0)]
    five = [(3.5, 8.0), (9.0, 13.5)]
    return {"b_up.gif": move_button(True, one), "b_up_d.gif": move_button(True, five),
            "b_down.gif": move_button(False, one), "b_down_d.gif": move_button(False, five)}


# --- output -----------------------------------------------------------------------------


def all_images():
    """Maps each path under the image folder to its encoded bytes."""
    files = {"common/sp_s1.gif": encode_gif(Image(1, 1)),
             "common/favicon.png": encode_png(database_mark(rgb(FAVICON_COLOUR), 32))}
    for name, art in ICONS.items():
        files[f"common/{name}"] = encode_gif(pixel_icon(art))
    files["common/ic_up.gif"] = encode_gif(sort_mark())
    files["common/ic_down.gif"] = encode_gif(flipped(sort_mark()))
    for name, image in move_buttons().items():
        files[f"common/{name}"] = encode_gif(image)
    for kind in ("warn", "err", "confirm"):
        files[f"common/ic_msg_{kind}.png"] = encode_png(message_icon(kind))
    for scheme in SCHEMES:
        folder = f"common/{scheme:02d}"
        for name, image in tab_images(scheme).items():
            files[f"{folder}/{name}"] = encode_gif(image)
        files[f"{folder}/head_mark.png"] = encode_png(head_mark(scheme))
    return files


def main(argv):
    if len(argv) > 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(__file__).resolve().parent.parent
    out = pathlib.Path(argv[1]) if len(argv) == 2 else root / "install" / "qvoimg"
    for name, data in sorted(all_images().items()):
        path = out / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
