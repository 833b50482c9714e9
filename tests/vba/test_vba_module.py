#!/usr/bin/python3
"""BarlabITF.bas run by headless LibreOffice Basic with `Option VBASupport 1` (as LibreOffice
runs a VBA module imported into a document), on random inputs against the native itfcode: ITF,
ITF with the check digit, ITF14Code and GTIN14 with and without an indicator, CheckDigit. Every
accepted text gives itfcode's code string, GTIN-14 or check digit and an empty ITFError; every
refused one gives #VALUE! and ITFError gives itfcode's reason and column. A few cells that
itfcode never sees (numbers, indicators out of range) are checked against the module's own
words. The module is first checked to be what make_vba_module.py writes from the tables.

Excel is not on these machines: LibreOffice's VBA support stands in for it.

Usage: test_vba_module.py --itfcode PATH --tables-program PATH --work-dir DIR [--count 10000]
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
MODULE = ROOT / "bindings" / "vba" / "BarlabITF.bas"

TEST_MODULE = r'''Option VBASupport 1
Option Explicit

' Each input line: the function, the value and the indicator, tab-separated; a value is "S:text",
' "N:number" or "" (none). Each output line: OK or ERR, the result, and ITFError's words.
Function ValueOf(ByVal field As String) As Variant
    If Left(field, 2) = "S:" Then
        ValueOf = Mid(field, 3)
    ElseIf Left(field, 2) = "N:" Then
        ValueOf = CDbl(Mid(field, 3))
    Else
        ValueOf = Empty
    End If
End Function

Sub Main
    Dim sfa As Object, inp As Object, outp As Object, fields As Variant, line As String
    Dim value As Variant, indicator As Variant, r As Variant, mode As String, s As String
    On Error GoTo Failed
    Set sfa = createUnoService("com.sun.star.ucb.SimpleFileAccess")
    Set inp = createUnoService("com.sun.star.io.TextInputStream")
    inp.setInputStream(sfa.openFileRead("%(input)s"))
    inp.setEncoding("UTF-8")
    Set outp = createUnoService("com.sun.star.io.TextOutputStream")
    outp.setOutputStream(sfa.openFileWrite("%(output)s"))
    outp.setEncoding("UTF-8")
    Do While Not inp.isEOF()
        line = inp.readLine()
        fields = Split(line, Chr(9))
        value = ValueOf(fields(1))
        indicator = ValueOf(fields(2))
        Select Case fields(0)
        Case "ITF"
            r = ITF(value): mode = "plain"
        Case "ITFC"
            r = ITF(value, True): mode = "check"
        Case "ITF14Code"
            If IsEmpty(indicator) Then r = ITF14Code(value) Else r = ITF14Code(value, indicator)
            mode = "gtin"
        Case "GTIN14"
            If IsEmpty(indicator) Then r = GTIN14(value) Else r = GTIN14(value, indicator)
            mode = "gtin14"
        Case "CheckDigit"
            r = CheckDigit(value): mode = "checkdigit"
        End Select
        ' Refused: #VALUE!, which in Calc's Basic is a Double (Calc's own error value), the
        ' one type no function returns otherwise.
        If IsError(r) Or VarType(r) = vbDouble Then s = "ERR" & Chr(9) Else s = "OK" & Chr(9) & CStr(r)
        outp.writeString(s & Chr(9) & ITFError(value, mode, indicator) & Chr(10))
    Loop
    inp.closeInput()
    outp.closeOutput()
    Exit Sub
Failed:
    ' A Basic error would open a dialog that nobody closes: it ends the output instead.
    outp.writeString("BASIC ERROR " & Err & " at line " & Erl & ": " & Error$ & Chr(10))
    outp.closeOutput()
End Sub
'''

XBA = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE script:module PUBLIC '
       '"-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">\n<script:module '
       'xmlns:script="http://openoffice.org/2000/script" script:name="%s" '
       'script:language="StarBasic" script:moduleType="normal">%s</script:module>\n')
XLB = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE library:library PUBLIC '
       '"-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">\n<library:library '
       'xmlns:library="http://openoffice.org/2000/library" library:name="Standard" '
       'library:readonly="false" library:passwordprotected="false">\n'
       ' <library:element library:name="BarlabITF"/>\n <library:element library:name="ITFTest"/>\n'
       '</library:library>\n')
XLC = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE library:libraries PUBLIC '
       '"-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "libraries.dtd">\n<library:libraries '
       'xmlns:library="http://openoffice.org/2000/library" xmlns:xlink="http://www.w3.org/1999/xlink">\n'
       ' <library:library library:name="Standard" xlink:href="$(USER)/basic/Standard/script.xlb/" '
       'xlink:type="simple" library:link="false"/>\n</library:libraries>\n')


def as_libreoffice_module(bas):
    """The module as LibreOffice keeps an imported VBA module: the Attribute line read by the
    import, Option VBASupport 1 in front."""
    lines = bas.decode("ascii").replace("\r\n", "\n").split("\n")
    lines = [line for line in lines if not line.startswith("Attribute ")]
    return "Option VBASupport 1\n" + "\n".join(lines)


def run_basic(work, inputs):
    """Runs ITFTest.Main in a private LibreOffice profile on `inputs`; its output lines."""
    profile = work / "profile"
    shutil.rmtree(profile, ignore_errors=True)
    env = dict(os.environ, HOME=str(work / "home"), LC_ALL="C.UTF-8")
    env.pop("DISPLAY", None)
    office = ["soffice", "-env:UserInstallation=" + profile.as_uri(), "--headless", "--norestore",
              "--nolockcheck"]
    # A new profile's first start lays out its own Basic libraries: ours go in after it.
    subprocess.run(office + ["--terminate_after_init"], env=env, stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=300)
    standard = profile / "user" / "basic" / "Standard"
    standard.mkdir(parents=True, exist_ok=True)
    input_path, output_path = work / "in.txt", work / "out.txt"
    input_path.write_text("".join(line + "\n" for line in inputs), encoding="utf-8")
    output_path.unlink(missing_ok=True)
    test = TEST_MODULE % {"input": input_path.as_uri(), "output": output_path.as_uri()}
    (standard / "BarlabITF.xba").write_text(
        XBA % ("BarlabITF", escape(as_libreoffice_module(MODULE.read_bytes()))), encoding="utf-8")
    (standard / "ITFTest.xba").write_text(XBA % ("ITFTest", escape(test)), encoding="utf-8")
    (standard / "script.xlb").write_text(XLB, encoding="utf-8")
    run = subprocess.run(office + ["macro:///Standard.ITFTest.Main"],
                         env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         timeout=float(os.environ.get("VBA_TIMEOUT", "600")))
    if not output_path.exists():
        raise RuntimeError("LibreOffice wrote nothing (%d): %s %s"
                           % (run.returncode, run.stdout, run.stderr))
    lines = output_path.read_text(encoding="utf-8").split("\n")[:-1]
    if len(lines) != len(inputs):
        raise RuntimeError("%d results for %d inputs: the macro stopped at %r"
                           % (len(lines), len(inputs), inputs[len(lines)] if len(lines) < len(inputs) else None))
    return [line.split("\t") for line in lines]


def itfcode_results(itfcode, flags, texts):
    """(code or digits, None) or (None, "column N: reason") for each text, as itfcode says."""
    run = subprocess.run([itfcode, "--with-digits"] + flags,
                         input="".join(t + "\n" for t in texts).encode("utf-8"), capture_output=True)
    out = run.stdout.decode("utf-8").split("\n")
    refusals = {}
    for message in run.stderr.decode("utf-8").splitlines():
        place, reason = message[len("itfcode: -:"):].split(": ", 1)
        line, _, column = place.partition(":")
        refusals[int(line)] = "column %s: %s" % (column, reason) if column else reason
    # A note on standard error beside an output line (a GTIN-13 given to --check) is no refusal.
    return [(None, refusals[i + 1]) if i + 1 in refusals and not out[i]
            else tuple(out[i].split("\t")) + (None,) for i in range(len(texts))]


def random_text(rng, gtin):
    if gtin and rng.random() < 0.7:
        count = rng.choice([8, 12, 13, 14])
        body = [rng.choice("0123456789") for _ in range(count - 1)]
        s = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(body)))
        right = str((10 - s % 10) % 10)
        text = body + [right if rng.random() < 0.8 else rng.choice("0123456789")]
    else:
        text = [rng.choice("0123456789") for _ in range(rng.randrange(1, 20))]
    if rng.random() < 0.12:
        text[rng.randrange(len(text))] = rng.choice(["a", " ", "\u00e9", "\U0001F600", "\x01",
                                                     "\x7f", "-", "\u0663", "\uff11"])
    return "".join(text)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--itfcode", required=True)
    parser.add_argument("--tables-program", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=3)
    args = parser.parse_args(argv)
    work = Path(args.work_dir)
    work.mkdir(parents=True, exist_ok=True)
    failures = []
    passed = 0

    generated = subprocess.run([sys.executable, str(ROOT / "bindings" / "vba" / "make_vba_module.py"),
                                "--check", "--tables-program", args.tables_program],
                               capture_output=True, text=True)
    if generated.returncode != 0:
        failures.append(generated.stdout.strip() or generated.stderr.strip())

    rng = random.Random(args.seed)
    # (function, value field, indicator field, expected (OK result or None, ITFError words)).
    cases = []
    groups = [("ITF", [], None), ("ITFC", ["--check"], None), ("ITF14Code", ["--gtin"], None),
              ("GTIN14", ["--gtin"], None)]
    groups += [(f, ["--gtin", "--indicator", str(d)], d) for f in ("ITF14Code", "GTIN14")
               for d in range(9)]
    per_group = args.count // (len(groups) + 1)
    for function, flags, indicator in groups:
        gtin = "--gtin" in flags
        texts = [random_text(rng, gtin) for _ in range(per_group)]
        for text, (first, second, *_rest) in zip(texts, itfcode_results(args.itfcode, flags, texts)):
            if first is None:
                expected = (None, second)
            elif function == "GTIN14":
                expected = (first, "")
            else:
                expected = (second, "")
            # Indicators come as numbers and as text, as a cell gives them.
            field = "" if indicator is None else rng.choice(["N:%d" % indicator, "S:%d" % indicator])
            value = "S:" + text
            # A GTIN typed as a number: its digits without the leading zeros, the same GTIN-14.
            if gtin and text.isdigit() and text.isascii() and text[0] != "0" and len(text) <= 15 \
                    and rng.random() < 0.2:
                value = "N:%d" % int(text)
                # A number's digits may have lost zeros in front: a wrong count says so.
                if first is None and second.endswith("its check digit included") and len(text) < 14:
                    expected = (None, second + " (a number, whose leading zeros a cell drops: type "
                                               "the digits as text)")
            cases.append((function, value, field, expected, text))
    texts = [random_text(rng, False) for _ in range(per_group)]
    padded = [t if len(t) % 2 else "0" + t for t in texts]
    for text, pad, (first, second, *_rest) in zip(texts, padded,
                                                  itfcode_results(args.itfcode, ["--check"], padded)):
        if first is None and second.startswith("column "):
            column, _, reason = second.partition(": ")
            shift = len(pad) - len(text)
            expected = (None, "column %d: %s" % (int(column.split()[1]) - shift, reason))
        elif first is None:
            expected = (None, second)
        else:
            expected = (first[-1], "")
        cases.append(("CheckDigit", "S:" + text, "", expected, text))

    # What itfcode never sees: cells of other types and indicators out of range.
    number = "a number, whose leading zeros a cell drops: type the digits as text"
    cases += [("ITF", "N:12", "", (None, number), "12"),
              ("ITFC", "N:1234567", "", (None, number), "1234567"),
              ("ITF14Code", "S:4006381333931", "N:9", (None, "the indicator is a digit 0-8, not 9"), ""),
              ("GTIN14", "S:4006381333931", "S:x",
               (None, "the indicator takes one digit 0-8, the packaging level; got 'x'"), ""),
              ("GTIN14", "N:614141000036", "", ("00614141000036", ""), ""),
              # A UPC-A's GTIN-12 in a number cell, its first 0 dropped: refused, saying why.
              ("ITF14Code", "N:36000291452", "",
               (None, "11 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit included (a "
                      "number, whose leading zeros a cell drops: type the digits as text)"), ""),
              ("GTIN14", "N:3600029145", "S:1",
               (None, "10 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit included (a "
                      "number, whose leading zeros a cell drops: type the digits as text)"), ""),
              ("GTIN14", "S:36000291452", "",
               (None, "11 digits: a GTIN has 8, 12, 13 or 14 digits, its check digit included"), ""),
              ("ITF", "", "", ("", ""), ""),
              ("ITF14Code", "N:4006381333931.5", "",
               (None, "a number that is not a whole number of up to 15 digits: type the digits "
                      "as text"), "")]

    results = run_basic(work, ["%s\t%s\t%s" % (f, v, i) for f, v, i, _, _ in cases])
    for (function, value, field, expected, _), result in zip(cases, results):
        got = (result[1] if result[0] == "OK" else None, result[2])
        if got == expected:
            passed += 1
        else:
            failures.append("%s(%r, %r): %r, expected %r" % (function, value, field, got, expected))
    for failure in failures[:30]:
        print("FAIL: %s" % failure)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
