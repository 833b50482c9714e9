"""LibreOffice prints a document set in each Barlab ITF family to PDF; rasterised at 300 dpi by
pdftoppm, every barcode decodes with zbar and tesseract reads the clear text back.

The fonts reach LibreOffice through a private HOME (~/.local/share/fonts), never installed for
the system. Usage: office_print_test.py FONT_PROBE FONT_DIR WORK_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path
from xml.sax.saxutils import escape

from PIL import Image

FONT_PROBE, FONT_DIR, WORK_DIR = (Path(a) for a in sys.argv[1:4]) if len(sys.argv) >= 4 else (None,) * 3

# (family, file, point size, has clear text): ITF-14 at its usual module of 0.495 mm (50.5 pt).
FAMILIES = [
    ("Barlab ITF", "BarlabITF.ttf", 24, False),
    ("Barlab ITF Text", "BarlabITFText.ttf", 24, True),
    ("Barlab ITF-14", "BarlabITF14.ttf", 50.5, False),
    ("Barlab ITF-14 Text", "BarlabITF14Text.ttf", 50.5, True),
]
# (digits, add the check digit): GTIN-14 bodies and other lengths.
INPUTS = [("1540014128876", True), ("0001234567890", True), ("12345678901234", False), ("987654", False)]

DOCUMENT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>{faces}</office:font-face-decls>
<office:automatic-styles>
<style:page-layout style:name="page"><style:page-layout-properties fo:page-width="21cm"
 fo:page-height="29.7cm" fo:margin-top="1.5cm" fo:margin-bottom="1.5cm" fo:margin-left="2cm"
 fo:margin-right="2cm"/></style:page-layout>
{styles}</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="page"/></office:master-styles>
<office:body><office:text>{paragraphs}</office:text></office:body>
</office:document>
"""


def encode(digits, key):
    """(code string, digits with the check digit) from the project's encoder."""
    args = [str(FONT_PROBE), "encode", digits] + (["--key"] if key else [])
    code, encoded = subprocess.run(args, check=True, capture_output=True, text=True).stdout.splitlines()
    return code, encoded


def document(family, size):
    index = [f[0] for f in FAMILIES].index(family)
    faces = '<style:font-face style:name="{0}" svg:font-family="\'{0}\'"/>'.format(family)
    styles = ('<style:style style:name="P{0}" style:family="paragraph"><style:paragraph-properties'
              ' fo:margin-bottom="1.2cm"/><style:text-properties style:font-name="{1}" fo:font-size="{2}pt"'
              ' fo:letter-spacing="normal" style:letter-kerning="false"/></style:style>').format(index, family, size)
    paragraphs = "".join('<text:p text:style-name="P%d">%s</text:p>' % (index, escape(encode(d, k)[0]))
                         for d, k in INPUTS)
    return DOCUMENT.format(faces=faces, styles=styles, paragraphs=paragraphs)


class PrintedByLibreOffice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(WORK_DIR)
        shutil.rmtree(cls.work, ignore_errors=True)
        home = cls.work / "home"
        fonts = home / ".local" / "share" / "fonts"
        fonts.mkdir(parents=True)
        for _, file, _, _ in FAMILIES:
            shutil.copy(FONT_DIR / file, fonts / file)
        cls.env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                       XDG_CACHE_HOME=str(home / ".cache"), XDG_DATA_HOME=str(home / ".local" / "share"))
        cls.env.pop("DISPLAY", None)
        docs = []
        for family, _, size, _ in FAMILIES:
            path = cls.work / (family.replace(" ", "-") + ".fodt")
            path.write_text(document(family, size), encoding="utf-8")
            docs.append(str(path))
        subprocess.run(["soffice", "-env:UserInstallation=file://%s" % (cls.work / "profile"), "--headless",
                        "--norestore", "--convert-to", "pdf", "--outdir", str(cls.work)] + docs,
                       env=cls.env, check=True, capture_output=True, timeout=300)

    def pdf(self, family):
        return self.work / (family.replace(" ", "-") + ".pdf")

    def test_each_document_embeds_its_family(self):
        for family, file, _, _ in FAMILIES:
            with self.subTest(family):
                fonts = subprocess.run(["pdffonts", str(self.pdf(family))], check=True,
                                       capture_output=True, text=True).stdout
                ps_name = file[:-len(".ttf")]
                self.assertRegex(fonts, r"\+%s\s" % re.escape(ps_name), fonts)

    def test_barcodes_decode_and_text_reads_back_at_300_dpi(self):
        for family, _, _, has_text in FAMILIES:
            with self.subTest(family):
                stem = self.work / (family.replace(" ", "-") + "-300dpi")
                subprocess.run(["pdftoppm", "-r", "300", "-gray", "-singlefile", str(self.pdf(family)), str(stem)],
                               check=True, timeout=120)
                page = stem.with_suffix(".pgm")
                out = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable", str(page)],
                                     capture_output=True, text=True, timeout=120).stdout
                found = sorted(out.split())
                expected = sorted(encode(d, k)[1] for d, k in INPUTS)
                self.assertEqual(found, expected)
                if has_text:
                    self.assertEqual(self.read_text(page), [encode(d, k)[1] for d, k in INPUTS])

    def read_text(self, page):
        """OCR of the clear text under each barcode, all lines on one picture, top to bottom.

        Each code is a block of ink rows on the page; its clear text is the block's last run of
        ink rows, under the light clearance.
        """
        image = Image.open(page).convert("L")
        width, height = image.size
        pixels = image.load()
        ink_rows = [any(pixels[x, y] < 128 for x in range(0, width, 2)) for y in range(height)]
        runs, y = [], 0
        while y < height:
            if ink_rows[y]:
                top = y
                while y < height and ink_rows[y]:
                    y += 1
                runs.append((top, y))
            y += 1
        blocks = []
        for run in runs:
            if blocks and run[0] - blocks[-1][-1][1] < 30:
                blocks[-1].append(run)
            else:
                blocks.append([run])
        # From the first light row under the bars, so that no bar reaches into the text line.
        lines = [image.crop((0, max(b[-2][1], b[-1][0] - 10), width, b[-1][1] + 10)) for b in blocks if len(b) >= 2]
        if not lines:
            return []
        sheet = Image.new("L", (width, sum(line.height + 20 for line in lines)), 255)
        y = 0
        for line in lines:
            sheet.paste(line, (0, y))
            y += line.height + 20
        # tesseract reads digits best at 20 to 30 pixels tall; big ITF-14 text is scaled down.
        digit_height = min(b[-1][1] - b[-1][0] for b in blocks if len(b) >= 2)
        if digit_height > 30:
            scale = 25.0 / digit_height
            sheet = sheet.resize((round(sheet.width * scale), round(sheet.height * scale)), Image.LANCZOS)
        path = page.with_name(page.stem + "-text.png")
        sheet.save(path)
        out = subprocess.run(["tesseract", str(path), "stdout", "--psm", "6", "-c",
                              "tessedit_char_whitelist=0123456789"], capture_output=True, text=True,
                             check=True, timeout=120).stdout
        return [re.sub(r"\D", "", line) for line in out.splitlines() if re.sub(r"\D", "", line)]


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
