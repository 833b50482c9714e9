#!/usr/bin/python3
"""Draws the specimen picture of each Barlab ITF family into docs/ (font-<PostScript name>.png):
the family's name and one ITF-14 code, set in the committed font at two pixels per module.

The code string comes from the project's encoder through the native helper font_probe, which the
script builds (`cmake --preset native`, target font_probe) when it is not there:

    python3 font/make_font_pictures.py [--probe build/native/test-bin/font_probe]

It needs Pillow (Debian's python3-pil): a python3 without it hands over to Debian's /usr/bin/python3
(scripts/system_python.py).
"""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "scripts"))
import system_python  # noqa: E402

system_python.require({"PIL": "python3-pil"})
from PIL import Image, ImageDraw, ImageFont  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent))
from families import SHIPPED_FAMILIES  # noqa: E402

LABEL_FONT = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
PIXELS_PER_EM = 72  # two pixels per module
DIGITS = "1540014128876"  # a GTIN-13 body; the encoder adds the check digit


def encode(probe, digits):
    out = subprocess.run([str(probe), "encode", digits, "--key"], check=True, capture_output=True, text=True)
    code, encoded = out.stdout.splitlines()
    return code, encoded


def specimen(family, code, encoded):
    font = ImageFont.truetype(str(ROOT / "resources" / family.file_name), PIXELS_PER_EM,
                              layout_engine=ImageFont.Layout.BASIC)
    label_font = ImageFont.truetype(str(LABEL_FONT), 15)
    label = "%s  (%s)  %s" % (family.name, family.file_name, encoded)
    ascent, descent = font.getmetrics()
    width = max(int(font.getlength(code)), int(label_font.getlength(label))) + 40
    image = Image.new("L", (width, ascent + descent + 70), 255)
    draw = ImageDraw.Draw(image)
    draw.text((20, 10), label, font=label_font, fill=90)
    draw.text((20, 40), code, font=font, fill=0)
    return image


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--probe", type=Path, default=ROOT / "build" / "native" / "test-bin" / "font_probe")
    parser.add_argument("--out-dir", type=Path, default=ROOT / "docs")
    args = parser.parse_args(argv)
    if not args.probe.is_file():
        build = [["cmake", "--preset", "native"], ["cmake", "--build", "--preset", "native", "--target", "font_probe"]]
        for command in build:
            if subprocess.run(command, cwd=ROOT, stdout=subprocess.DEVNULL).returncode != 0:
                print("make_font_pictures.py: `%s` failed" % " ".join(command), file=sys.stderr)
                return 2
    code, encoded = encode(args.probe, DIGITS)
    args.out_dir.mkdir(parents=True, exist_ok=True)
    # Every picture drawn first, then all renamed into place.
    scratch = []
    try:
        for family in SHIPPED_FAMILIES:
            fd, path = tempfile.mkstemp(prefix=".font-", suffix=".png", dir=args.out_dir)
            os.close(fd)
            scratch.append((path, args.out_dir / ("font-%s.png" % family.ps_name)))
            specimen(family, code, encoded).save(path, format="PNG", optimize=True)
            os.chmod(path, 0o644)
        for path, target in scratch:
            os.replace(path, target)
    except OSError as e:
        print("make_font_pictures.py: %s" % e, file=sys.stderr)
        return 2
    finally:
        for path, _ in scratch:
            if os.path.exists(path):
                os.unlink(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
