#!/usr/bin/python3
"""Makes the manual that the packages carry: every docs/*.md as an HTML page (Python-Markdown,
Debian's python3-markdown), the pictures they show beside them, the links between pages turned
to .html, and index.html listing the pages. A link to a page, a heading or a picture that the
manual does not hold stops it with a message naming the page and the link, so that no package
carries a dead link.

    make_manual.py --docs DIR --out DIR
"""

import argparse
import html
import re
import shutil
import sys
from pathlib import Path

# The reading order of index.html: the user's pages first; a page not named here comes after.
ORDER = ["window", "command-line", "fonts", "spreadsheets", "label-sheets", "javascript",
         "installing", "building-and-testing"]

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title} - Codbar</title>
<style>
body {{ font-family: "Segoe UI", Arial, sans-serif; max-width: 60em; margin: 1em auto;
       padding: 0 1em; line-height: 1.45; color: #1b1b1b; }}
nav {{ border-bottom: 1px solid #ccc; padding-bottom: .4em; margin-bottom: 1em; }}
table {{ border-collapse: collapse; margin: .6em 0; }}
th, td {{ border: 1px solid #bbb; padding: .25em .5em; vertical-align: top; text-align: left; }}
code, pre {{ font-family: Consolas, "DejaVu Sans Mono", monospace; background: #f3f3f3; }}
pre {{ padding: .6em; overflow-x: auto; }}
pre code {{ background: none; }}
img {{ max-width: 100%; }}
</style>
</head>
<body>
<nav><a href="index.html">Codbar manual</a></nav>
{body}
</body>
</html>
"""


class ManualError(Exception):
    pass


def title_of(text, name):
    match = re.search(r"^# (.+)$", text, re.M)
    if not match:
        raise ManualError("%s.md has no title (a first-level heading)" % name)
    return match.group(1).strip()


def convert(text):
    import markdown

    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc"],
                           extension_configs={"toc": {"permalink": False}})
    return md.convert(text)


LINK = re.compile(r'(href|src)="([^"]*)"')


def rewrite_links(body, name, pages):
    """The links to other pages as .html; raises on a page that does not exist."""
    def replace(match):
        attribute, target = match.groups()
        if re.match(r"[a-z][a-z0-9+.-]*:", target) or target.startswith("#"):
            return match.group(0)
        path, _, anchor = target.partition("#")
        if path.endswith(".md"):
            page = path[:-3]
            if page not in pages:
                raise ManualError("%s.md links to %s, which docs/ does not hold" % (name, target))
            path = page + ".html"
        return '%s="%s"' % (attribute, path + ("#" + anchor if anchor else ""))
    return LINK.sub(replace, body)


def check_links(out_dir, pages):
    """Every local link and picture of every page leads to a file, and to a heading there."""
    ids = {}
    for page in list(pages) + ["index"]:
        text = (out_dir / (page + ".html")).read_text(encoding="utf-8")
        ids[page + ".html"] = set(re.findall(r'\bid="([^"]+)"', text))
    for page in pages:
        text = (out_dir / (page + ".html")).read_text(encoding="utf-8")
        for attribute, target in LINK.findall(text):
            if re.match(r"[a-z][a-z0-9+.-]*:", target):
                continue
            path, _, anchor = target.partition("#")
            path = path or page + ".html"
            if not (out_dir / path).is_file():
                raise ManualError("%s.md: %s leads to no file of the manual" % (page, target))
            if anchor and anchor not in ids.get(path, set()):
                raise ManualError("%s.md: %s leads to no heading of %s" % (page, target, path))


def make(docs, out_dir):
    sources = {p.stem: p for p in sorted(docs.glob("*.md"))}
    if not sources:
        raise ManualError("no page in %s" % docs)
    names = [n for n in ORDER if n in sources] + sorted(set(sources) - set(ORDER))
    if out_dir.exists():
        shutil.rmtree(out_dir)
    out_dir.mkdir(parents=True)
    titles = {}
    for name in names:
        text = sources[name].read_text(encoding="utf-8")
        titles[name] = title_of(text, name)
        body = rewrite_links(convert(text), name, sources)
        for picture in re.findall(r'<img [^>]*src="([^":]+)"', body):
            source = docs / picture
            if not source.is_file():
                raise ManualError("%s.md shows %s, which docs/ does not hold" % (name, picture))
            (out_dir / picture).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(source, out_dir / picture)
        (out_dir / (name + ".html")).write_text(
            PAGE.format(title=html.escape(titles[name]), body=body), encoding="utf-8")
    items = "\n".join('<li><a href="%s.html">%s</a></li>' % (n, html.escape(titles[n]))
                      for n in names)
    (out_dir / "index.html").write_text(
        PAGE.format(title="Manual", body="<h1>Codbar manual</h1>\n<ul>\n%s\n</ul>" % items),
        encoding="utf-8")
    check_links(out_dir, names)
    return names


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--docs", type=Path, required=True)
    parser.add_argument("--out", type=Path, required=True)
    args = parser.parse_args(argv)
    try:
        names = make(args.docs, args.out)
    except ImportError:
        print("make_manual.py: needs Python-Markdown (Debian package python3-markdown)",
              file=sys.stderr)
        return 1
    except (ManualError, OSError) as error:
        print("make_manual.py: %s" % error, file=sys.stderr)
        return 1
    print("wrote %d pages and index.html into %s" % (len(names), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
