"""Measures an ITF symbol from its pixels: bars and spaces along a row through the bars, the frame,
the quiet zones, the bar height and the gap above the clear text, all in pixels. Works on any
raster of the images itfcode draws (rendered SVG or its own PNG), framed or not."""

from PIL import Image


def runs(values):
    """[(dark, length), ...] of a line of pixels, dark meaning under middle grey."""
    out = []
    for v in values:
        dark = v < 128
        if out and out[-1][0] == dark:
            out[-1][1] += 1
        else:
            out.append([dark, 1])
    return [tuple(r) for r in out]


def measure(path_or_image):
    image = path_or_image if isinstance(path_or_image, Image.Image) else Image.open(path_or_image)
    grey = image.convert("L")
    width, height = grey.size
    px = grey.load()

    # A row a third of the way down crosses the bars, under the top bearer, above the text.
    row_y = height // 3
    row = runs(px[x, row_y] for x in range(width))
    framed = row[0][0]
    frame_left = row[0][1] if framed else 0
    frame_right = row[-1][1] if framed else 0
    inner = row[1:-1] if framed else row
    quiet_left, quiet_right = inner[0][1], inner[-1][1]
    pattern = inner[1:-1]
    bars = [n for dark, n in pattern if dark]
    spaces = [n for dark, n in pattern if not dark]

    # A column through the left quiet zone: the top and bottom bearers, and between them the light
    # band as tall as the bars; without a frame, a column through the first bar.
    if framed:
        column_x = frame_left + quiet_left // 2
        column = runs(px[column_x, y] for y in range(height))
        frame_top, bar_height, frame_bottom = column[0][1], column[1][1], column[2][1]
        rest = column[3:]
    else:
        column_x = quiet_left + bars[0] // 2
        column = runs(px[column_x, y] for y in range(height))
        frame_top = frame_bottom = 0
        bar_height = column[0][1]
        rest = column[1:]
    bars_bottom = frame_top + bar_height + frame_bottom

    # The clear text: the first row under the bars (or the frame) with a dark pixel.
    text_gap = None
    for y in range(bars_bottom, height):
        if any(px[x, y] < 128 for x in range(width)):
            text_gap = y - bars_bottom
            break
    return {
        "width": width, "height": height, "framed": framed,
        "frame_left": frame_left, "frame_right": frame_right,
        "frame_top": frame_top, "frame_bottom": frame_bottom,
        "quiet_left": quiet_left, "quiet_right": quiet_right,
        "bars": bars, "spaces": spaces, "bar_height": bar_height, "text_gap": text_gap,
        "below": rest,
    }


def module_of(m):
    """The module in pixels: a narrow bar and a narrow space make two, whatever the bar width
    reduction moved between them."""
    return (min(m["bars"]) + min(m["spaces"])) / 2
