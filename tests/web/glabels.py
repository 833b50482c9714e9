"""Label templates of Debian's glabels-data (GPL: read by the tests, never shipped), in mm."""

import re
from pathlib import Path

from lxml import etree

TEMPLATES = Path("/usr/share/libglabels-3.0/templates")
_UNITS = {"pt": 25.4 / 72, "in": 25.4, "mm": 1.0, "cm": 10.0, "pc": 25.4 / 6}
PAPER = {"A4": (210.0, 297.0), "US-Letter": (215.9, 279.4)}


def length_mm(text):
    """A glabels length ("4in", "280.8pt", "105mm"; a bare number is in points) in mm."""
    m = re.fullmatch(r"\s*([-+0-9.]+)\s*([a-z]*)\s*", text)
    if not m:
        raise ValueError(f"not a length: {text!r}")
    return float(m.group(1)) * _UNITS[m.group(2) or "pt"]


def _templates():
    found = {}
    for path in sorted(TEMPLATES.glob("*-templates.xml")):
        for t in etree.parse(str(path)).getroot().iter("Template"):
            found[(t.get("brand"), t.get("part"))] = t
    return found


def template(brand, part):
    """The page and the one rectangular layout of a template, equivalents followed:
    dict(paper, page_width, page_height, label_width, label_height, left, top, pitch_x, pitch_y,
    columns, rows)."""
    templates = _templates()
    t = templates[(brand, part)]
    while t.get("equiv"):
        t = templates[(brand, t.get("equiv"))]
    label = t.find("Label-rectangle")
    layouts = label.findall("Layout")
    if len(layouts) != 1:
        raise ValueError(f"{brand} {part}: {len(layouts)} layouts")
    lay = layouts[0]
    columns, rows = int(lay.get("nx")), int(lay.get("ny"))
    width, height = length_mm(label.get("width")), length_mm(label.get("height"))
    # A single column or row has no pitch in some templates (dx="0").
    pitch_x = length_mm(lay.get("dx")) if columns > 1 else width
    pitch_y = length_mm(lay.get("dy")) if rows > 1 else height
    page_width, page_height = PAPER[t.get("size")]
    return dict(paper=t.get("size"), page_width=page_width, page_height=page_height,
                label_width=width, label_height=height,
                left=length_mm(lay.get("x0")), top=length_mm(lay.get("y0")),
                pitch_x=pitch_x, pitch_y=pitch_y, columns=columns, rows=rows)


# The package's sheets and the glabels templates that describe them.
SHEET_TEMPLATES = {
    "avery-l7165": ("Avery", "L7165"),
    "avery-l7169": ("Avery", "L7169"),
    "herma-4457": ("Herma", "4457"),
    "herma-4099": ("Herma", "4099"),
    "herma-10809": ("Herma", "10809"),
    "herma-4284": ("Herma", "4284"),
    "zweckform-4761": ("Zweckform", "4761"),
    "avery-5163": ("Avery", "5163"),
    "avery-5164": ("Avery", "5164"),
    "avery-5168": ("Avery", "5168"),
    "avery-6874": ("Avery", "6874"),
    "avery-5126": ("Avery", "5126"),
    "avery-8165": ("Avery", "8165"),
}


def label_centre(brand_part, index):
    """The centre of label `index` (from 0, row by row) as the glabels template (brand, part)
    puts it: (page, x, y) in mm from the page's top left corner."""
    t = template(*brand_part)
    per_sheet = t["columns"] * t["rows"]
    on_sheet = index % per_sheet
    column, row = on_sheet % t["columns"], on_sheet // t["columns"]
    return (index // per_sheet,
            t["left"] + column * t["pitch_x"] + t["label_width"] / 2,
            t["top"] + row * t["pitch_y"] + t["label_height"] / 2)
