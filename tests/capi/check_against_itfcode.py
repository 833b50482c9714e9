#!/usr/bin/python3
"""Random inputs through every function of the C interface (by way of the Python package
barlab_itf, and through ctypes for the UTF-16 ones) against the native itfcode: the same code
strings, check digits, GTIN-14s and images, and the same reason and column for every refusal.

The texts are mostly digits of every length 0-20, with now and then a letter, a space, a tab,
a NUL, an 'é', a byte that is not UTF-8 or a wrong check digit. itfcode encodes each batch of
texts as the lines of one file; the interface is called text by text. The element widths are
checked against the digits itfcode encoded, read back with the symbology's own weights (1, 2,
4, 7, 0 for the wide elements of a digit), not with the element table.

With --package-dir, the package (and the library inside it) is the one installed there, from
the wheel; otherwise the sources' package over LIBRARY.

Usage: check_against_itfcode.py --itfcode PATH (--library LIBRARY | --package-dir DIR)
                                [--count N] [--images N]
Prints "N passed, N failed"; exit 1 on any difference.
"""

import argparse
import ctypes
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "..", "..", "bindings", "python")

MODE_FLAGS = {"plain": [], "check": ["--check"], "itf14": ["--itf14"], "gtin": ["--gtin"]}


def random_text(rng, mode):
    """A text that mostly fits `mode`, but not always."""
    if mode in ("gtin", "itf14") and rng.random() < 0.8:
        count = rng.choice([8, 12, 13, 14] if mode == "gtin" else [13, 14])
        digits = [rng.choice("0123456789") for _ in range(count - 1)]
        weight_sum = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
        right = str((10 - weight_sum % 10) % 10)
        if mode == "itf14" and count == 13:
            digits.append(rng.choice("0123456789"))
        else:
            digits.append(right if rng.random() < 0.8 else rng.choice("0123456789"))
        text = digits
    else:
        text = [rng.choice("0123456789") for _ in range(rng.randrange(0, 21))]
    if text and rng.random() < 0.1:
        text[rng.randrange(len(text))] = rng.choice(["a", " ", "\t", "\0", "é", "\udcff", "x"])
    return "".join(text)


def run_itfcode(itfcode, flags, texts, work):
    """itfcode's results for `texts`, one a line: for each a (code, digits) pair, or a
    (column, reason) refusal, or None for a blank line."""
    path = os.path.join(work, "in.txt")
    with open(path, "wb") as f:
        f.write(b"".join(t.encode("utf-8", "surrogateescape") + b"\n" for t in texts))
    # The texts are UTF-8, bytes that are not UTF-8 among them: read as such, not guessed.
    run = subprocess.run([itfcode, "--with-digits", "--input-encoding", "utf-8", "--input", path]
                         + flags, capture_output=True)
    if run.returncode not in (0, 1):
        raise RuntimeError("itfcode %s: %s" % (flags, run.stderr.decode()))
    lines = run.stdout.decode("utf-8").split("\n")
    refusals = {}
    prefix = "itfcode: %s:" % path
    for message in run.stderr.decode("utf-8", "surrogateescape").splitlines():
        assert message.startswith(prefix), message
        place, reason = message[len(prefix):].split(": ", 1)
        line, _, column = place.partition(":")
        refusals[int(line)] = (int(column or 0), reason)
    results = []
    for i, text in enumerate(texts):
        # A note beside an output line (a GTIN-13 given to --check) is no refusal.
        if i + 1 in refusals and not lines[i]:
            results.append(refusals[i + 1])
        elif text == "":
            results.append(None)
        else:
            digits, code = lines[i].split("\t")
            results.append((code, digits))
    return results


# The ITF weights of a digit's five elements: its value is the sum of those of its wide ones
# (two of five), 4 + 7 standing for 0.
WEIGHTS = (1, 2, 4, 7, 0)


def read_elements(widths):
    """The digits that bar and space widths stand for, or None if they are no ITF symbol."""
    if widths[:4] != [1, 1, 1, 1] or widths[-3:] != [3, 1, 1] or (len(widths) - 7) % 10:
        return None
    digits = ""
    body = widths[4:-3]
    for start in range(0, len(body), 10):
        pair = body[start:start + 10]
        for elements in (pair[0::2], pair[1::2]):
            value = sum(w for w, e in zip(WEIGHTS, elements) if e == 3)
            if sorted(elements) != [1, 1, 1, 3, 3]:
                return None
            digits += "0" if value == 11 else str(value)
    return digits


class Tally:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            if self.failed <= 20:
                print("FAIL: %s" % what)


def refusal_of(call):
    import barlab_itf
    try:
        return ("ok", call())
    except barlab_itf.BarcodeError as e:
        return (e.column, e.reason)


def wide_function(library, name):
    function = getattr(library, name)
    function.restype = ctypes.c_int
    return function


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--itfcode", required=True)
    parser.add_argument("--library")
    parser.add_argument("--package-dir")
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--images", type=int, default=300)
    parser.add_argument("--seed", type=int, default=24)
    args = parser.parse_args(argv)
    if args.package_dir:
        sys.path.insert(0, os.path.abspath(args.package_dir))
        os.environ.pop("BARLAB_ITF_LIBRARY", None)
        args.library = os.path.join(args.package_dir, "barlab_itf", "libbarlab_itf.so.1")
    else:
        sys.path.insert(0, SOURCES)
        os.environ["BARLAB_ITF_LIBRARY"] = os.path.abspath(args.library)
    import barlab_itf
    if args.package_dir:
        assert barlab_itf.__file__.startswith(os.path.abspath(args.package_dir)), barlab_itf.__file__

    rng = random.Random(args.seed)
    tally = Tally()
    library = ctypes.CDLL(os.path.abspath(args.library))
    encode_w = wide_function(library, "barlab_itf_encode_w")
    context = library.barlab_itf_context_new
    context.restype = ctypes.c_void_p
    wide_context = ctypes.c_void_p(context())
    wide_out = (ctypes.c_uint16 * 64)()

    with tempfile.TemporaryDirectory() as work:
        # encode (UTF-8 and UTF-16) and elements: every mode, GTIN with and without indicator.
        groups = [("plain", None), ("check", None), ("itf14", None), ("gtin", None)]
        groups += [("gtin", d) for d in range(9)]
        per_group = args.count // len(groups) + 1
        for mode, indicator in groups:
            texts = [random_text(rng, mode) for _ in range(per_group)]
            flags = MODE_FLAGS[mode] + ([] if indicator is None else ["--indicator", str(indicator)])
            for text, want in zip(texts, run_itfcode(args.itfcode, flags, texts, work)):
                got = refusal_of(lambda: barlab_itf.encode(text, mode, indicator))
                if want is None:
                    tally.check(got == ("ok", ""), "encode(%r, %s): %r for a blank" % (text, mode, got))
                    continue
                code = want[0] if len(want) == 2 and isinstance(want[0], str) else None
                expected = ("ok", code) if code is not None else want
                tally.check(got == expected, "encode(%r, %s, %s): %r, itfcode %r"
                            % (text, mode, indicator, got, expected))

                # The same through UTF-16, where the text can be written so.
                if "\udcff" not in text:
                    units = text.encode("utf-16-le")
                    wide_in = (ctypes.c_uint16 * (len(units) // 2 + 1)).from_buffer_copy(units + b"\0\0")
                    n = encode_w(wide_context, wide_in, len(units) // 2, barlab_itf.MODES[mode],
                                 -1 if indicator is None else indicator, wide_out, 64)
                    if code is not None:
                        got_w = bytes(wide_out)[:2 * max(n, 0)].decode("utf-16-le")
                        tally.check(n == len(code) and got_w == code,
                                    "encode_w(%r, %s): %d %r" % (text, mode, n, got_w))
                    else:
                        tally.check(n == -1 and library.barlab_itf_column(wide_context) == want[0],
                                    "encode_w(%r, %s) took a text itfcode refuses" % (text, mode))

                got = refusal_of(lambda: barlab_itf.elements(text, mode, indicator))
                if code is not None:
                    tally.check(got[0] == "ok" and read_elements(got[1]) == want[1],
                                "elements(%r, %s) read as %r, itfcode encoded %r"
                                % (text, mode, read_elements(got[1]) if got[0] == "ok" else got,
                                   want[1]))
                else:
                    tally.check(got == want, "elements(%r): %r, itfcode %r" % (text, got, want))

        # check_digit, against itfcode --check (an even count gets a leading 0, which weighs 0).
        texts = [random_text(rng, "plain") for _ in range(args.count)]
        texts = [t for t in texts if t] or ["1"]
        padded = [t if len(t) % 2 else "0" + t for t in texts]
        for text, pad, want in zip(texts, padded, run_itfcode(args.itfcode, ["--check"], padded, work)):
            got = refusal_of(lambda: barlab_itf.check_digit(text))
            shift = len(pad) - len(text)
            if isinstance(want[0], str):
                tally.check(got == ("ok", int(want[1][-1])), "check_digit(%r): %r" % (text, got))
            else:
                tally.check(got == (want[0] - shift if want[0] else 0, want[1]),
                            "check_digit(%r): %r, itfcode %r" % (text, got, want))

        # gtin14, against itfcode --gtin's digits column.
        for indicator in [None] + list(range(9)):
            texts = [t for t in (random_text(rng, "gtin") for _ in range(args.count // 10)) if t]
            flags = ["--gtin"] + ([] if indicator is None else ["--indicator", str(indicator)])
            for text, want in zip(texts, run_itfcode(args.itfcode, flags, texts, work)):
                got = refusal_of(lambda: barlab_itf.gtin14(text, indicator))
                expected = ("ok", want[1]) if isinstance(want[0], str) else want
                tally.check(got == expected, "gtin14(%r, %s): %r, itfcode %r"
                            % (text, indicator, got, expected))

        # svg and png with random options, byte for byte against itfcode's files.
        choices = {"x_mm": [0.25, 0.33, 0.5, 0.6], "height_mm": [10, 20, 33], "bearer": [True],
                   "bearer_mm": [1, 4.83], "text": [True], "no_text": [True], "bwr_mm": [0.02, 0.1],
                   "bwr": [1, 2], "dpi": [203, 300, 600], "depth": [8],
                   "no_gs1_limits": [True]}
        drawn = 0
        for i in range(args.images):
            mode = rng.choice(list(MODE_FLAGS))
            text = random_text(rng, mode).replace("\0", "y")  # an argument holds no NUL
            options = {k: rng.choice(v) for k, v in choices.items() if rng.random() < 0.3}
            if "bwr" in options and "bwr_mm" in options:
                del options["bwr"]
            kind = rng.choice(["svg", "png"])
            if kind == "svg":
                for png_only in ("dpi", "depth"):
                    options.pop(png_only, None)
                options.pop("bwr", None)
            target = os.path.join(work, "image." + kind)
            if os.path.exists(target):
                os.remove(target)
            flags = MODE_FLAGS[mode] + ["--" + kind, target]
            for name, value in options.items():
                flags += ["--" + name.replace("_", "-")] + ([] if value is True else [str(value)])
            run = subprocess.run([args.itfcode] + flags + ["--", text], capture_output=True)
            got = refusal_of(lambda: getattr(barlab_itf, kind)(text, mode, None, **options))
            if run.returncode == 0 and text:
                with open(target, "rb") as f:
                    want = f.read()
                data = got[1].encode("utf-8") if kind == "svg" and got[0] == "ok" else got[1]
                drawn += 1
                tally.check(got[0] == "ok" and data == want,
                            "%s(%r, %s, %r) differs from itfcode's" % (kind, text, mode, options))
            else:
                message = run.stderr.decode("utf-8", "surrogateescape")
                tally.check(got[0] != "ok" and got[1] in message or (got == ("ok", b"" if kind == "png" else "") and not text),
                            "%s(%r, %s, %r): %r, itfcode said %r" % (kind, text, mode, options, got, message))

    library.barlab_itf_context_free(wide_context)
    print("%d images drawn by both and compared" % drawn)
    print("%d passed, %d failed" % (tally.passed, tally.failed))
    return 1 if tally.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
