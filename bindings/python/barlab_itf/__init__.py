"""Interleaved 2 of 5 (ITF) and ITF-14 code strings, element widths and images.

The code strings are for the Barlab ITF fonts: set the text returned by encode() in one of them
and it prints as the barcode. Every function checks its input as the command line itfcode does
and raises BarcodeError (a ValueError) with itfcode's reason and column for what it refuses.

    >>> import barlab_itf
    >>> barlab_itf.gtin14("4006381333931", indicator=1)
    '14006381333938'
    >>> barlab_itf.encode("4006381333931", mode="gtin")
    'É%!`rBH@Ê'

A thin layer over the library's C interface (libbarlab_itf, shipped inside this package).
"""

import ctypes
import os
import threading

__all__ = ["BarcodeError", "MODES", "version", "check_digit", "gtin14", "encode", "elements",
           "svg", "png", "zpl"]

MODES = {"plain": 0, "check": 1, "itf14": 2, "gtin": 3}

_REFUSED, _BAD_ARGUMENT, _BAD_OPTIONS, _TOO_LARGE, _NO_MEMORY = -1, -2, -3, -4, -5

# The image options, as the keyword arguments of svg(), png() and zpl(), with their numbers in
# the C interface (each is itfcode's option of the same name: x_mm is --x-mm; the label's width
# and length are those of --label-size).
_OPTIONS = {"x_mm": 1, "height_mm": 2, "bearer": 3, "bearer_mm": 4, "text": 5, "no_text": 6,
            "bwr_mm": 7, "bwr": 8, "dpi": 9, "depth": 10, "no_gs1_limits": 11,
            "bearer_style": 12, "label_width_mm": 13, "label_length_mm": 14}
_BEARER_STYLES = {"frame": 0, "bars": 1}


class BarcodeError(ValueError):
    """Input refused: `reason` says why, as itfcode words it, and `column` where (in characters
    from 1; 0 for the whole text). `status` is the C interface's status (negative)."""

    def __init__(self, reason, column=0, status=_REFUSED):
        super().__init__(reason if not column else "column %d: %s" % (column, reason))
        self.reason = reason
        self.column = column
        self.status = status


def _load():
    here = os.path.dirname(os.path.abspath(__file__))
    names = [os.environ.get("BARLAB_ITF_LIBRARY"), os.path.join(here, "libbarlab_itf.so.1"),
             os.path.join(here, "barlab_itf.dll"), "libbarlab_itf.so.1"]
    error = None
    for name in names:
        if not name:
            continue
        try:
            return ctypes.CDLL(name)
        except OSError as e:
            error = e
    raise ImportError("barlab_itf: cannot load its library: %s" % error)


_lib = _load()
_c_char_p, _c_int = ctypes.c_char_p, ctypes.c_int
_buffer = ctypes.c_void_p
for _name, _args in {
    "barlab_itf_context_new": [],
    "barlab_itf_context_free": [ctypes.c_void_p],
    "barlab_itf_set_option": [ctypes.c_void_p, _c_int, ctypes.c_double],
    "barlab_itf_reset_options": [ctypes.c_void_p],
    "barlab_itf_column": [ctypes.c_void_p],
    "barlab_itf_reason": [ctypes.c_void_p, _buffer, _c_int],
    "barlab_itf_version": [_buffer, _c_int],
    "barlab_itf_check_digit": [ctypes.c_void_p, _c_char_p, _c_int],
    "barlab_itf_gtin14": [ctypes.c_void_p, _c_char_p, _c_int, _c_int, _buffer, _c_int],
    "barlab_itf_encode": [ctypes.c_void_p, _c_char_p, _c_int, _c_int, _c_int, _buffer, _c_int],
    "barlab_itf_elements": [ctypes.c_void_p, _c_char_p, _c_int, _c_int, _c_int, _buffer, _c_int],
    "barlab_itf_svg": [ctypes.c_void_p, _c_char_p, _c_int, _c_int, _c_int, _buffer, _c_int],
    "barlab_itf_png": [ctypes.c_void_p, _c_char_p, _c_int, _c_int, _c_int, _buffer, _c_int],
    "barlab_itf_zpl": [ctypes.c_void_p, _c_char_p, _c_int, _c_int, _c_int, _buffer, _c_int],
}.items():
    _function = getattr(_lib, _name)
    _function.argtypes = _args
    _function.restype = ctypes.c_void_p if _name == "barlab_itf_context_new" else _c_int
    if _name == "barlab_itf_context_free":
        _function.restype = None


class _Context(threading.local):
    """One C context a thread, with a buffer that grows as needed: contexts never meet."""

    def __init__(self):
        self.handle = _lib.barlab_itf_context_new()
        if not self.handle:
            raise MemoryError("barlab_itf: no context")
        self.size = 256
        self.buffer = ctypes.create_string_buffer(self.size)

    def __del__(self):
        _lib.barlab_itf_context_free(self.handle)

    def error(self, status):
        if status == _NO_MEMORY:
            return MemoryError("barlab_itf: out of memory")
        length = _lib.barlab_itf_reason(self.handle, None, 0)
        reason = ctypes.create_string_buffer(length + 1)
        _lib.barlab_itf_reason(self.handle, reason, length + 1)
        return BarcodeError(reason.value.decode("utf-8"), _lib.barlab_itf_column(self.handle),
                            status)

    def call(self, function, *args, terminator=1):
        """Calls a function that writes into the buffer, growing the buffer when told to; returns
        the bytes written."""
        while True:
            n = function(self.handle, *args, self.buffer, self.size)
            if n < 0:
                raise self.error(n)
            if n + terminator <= self.size:
                return self.buffer.raw[:n]
            self.size = max(2 * self.size, n + terminator)
            self.buffer = ctypes.create_string_buffer(self.size)


_context = _Context()


def _text(text, what="text"):
    if not isinstance(text, str):
        raise TypeError("barlab_itf: the %s is a str, not %s" % (what, type(text).__name__))
    data = text.encode("utf-8", "surrogateescape")
    return data, len(data)


def _mode(mode):
    try:
        return MODES[mode]
    except (KeyError, TypeError):
        raise BarcodeError("mode %r is none of %s" % (mode, ", ".join(MODES)), 0,
                           _BAD_ARGUMENT) from None


def _indicator(indicator):
    if indicator is None:
        return -1
    if isinstance(indicator, bool) or not isinstance(indicator, int):
        # A digit given as text is the likely slip: name the type, or '1' reads as a digit 0-8.
        raise BarcodeError("the indicator is an int 0-8 (the packaging level), not the %s %r"
                           % (type(indicator).__name__, indicator), 0, _BAD_ARGUMENT)
    return indicator


def version():
    """The library's version, as "2.0.0"."""
    buffer = ctypes.create_string_buffer(32)
    _lib.barlab_itf_version(buffer, 32)
    return buffer.value.decode("ascii")


def check_digit(digits):
    """The modulo-10 check digit (an int 0-9) of one or more digits, weight 3 on the rightmost,
    as ITF-14, GTINs and itfcode --check compute it."""
    data, length = _text(digits, "digits")
    result = _lib.barlab_itf_check_digit(_context.handle, data, length)
    if result < 0:
        raise _context.error(result)
    return result


def gtin14(gtin, indicator=None):
    """The GTIN-14 of a GTIN-8, -12, -13 or -14 with its check digit: padded with zeros, or
    with `indicator` (0-8, the packaging level) in front and a new check digit."""
    data, length = _text(gtin, "GTIN")
    return _context.call(_lib.barlab_itf_gtin14, data, length, _indicator(indicator)).decode()


def encode(digits, mode="plain", indicator=None):
    """The code string of `digits` for the Barlab ITF fonts. `mode`: "plain" (an even number of
    digits as given), "check" (the check digit appended), "itf14" (13 digits get their check
    digit, 14 have it verified) or "gtin" (a GTIN-8, -12, -13 or -14, encoded as its GTIN-14,
    with `indicator` if given). An empty text gives an empty string."""
    data, length = _text(digits, "digits")
    code = _context.call(_lib.barlab_itf_encode, data, length, _mode(mode), _indicator(indicator))
    return code.decode("utf-8")


def elements(digits, mode="plain", indicator=None):
    """The widths of the bars and spaces in modules (1 narrow, 3 wide), bar first, as a list."""
    data, length = _text(digits, "digits")
    widths = _context.call(_lib.barlab_itf_elements, data, length, _mode(mode),
                           _indicator(indicator), terminator=0)
    return list(widths)


def _image(function, digits, mode, indicator, options, terminator):
    data, length = _text(digits, "digits")
    handle = _context.handle
    _lib.barlab_itf_reset_options(handle)
    for name, value in options.items():
        if name not in _OPTIONS:
            raise TypeError("barlab_itf: no image option %r (%s)" % (name, ", ".join(_OPTIONS)))
        if value is None or value is False:
            continue
        if name == "bearer_style":
            if value not in _BEARER_STYLES:
                raise BarcodeError("--bearer-style takes frame or bars; got %r" % (value,),
                                   status=_BAD_ARGUMENT)
            value = _BEARER_STYLES[value]
        status = _lib.barlab_itf_set_option(handle, _OPTIONS[name], float(value))
        if status < 0:
            raise _context.error(status)
    return _context.call(function, data, length, _mode(mode), _indicator(indicator),
                         terminator=terminator)


def svg(digits, mode="plain", indicator=None, **options):
    """The symbol as an SVG file (a str), drawn as itfcode --svg draws it. Options, each as
    itfcode's of the same name: x_mm, height_mm, bearer, bearer_mm, bearer_style ("frame" or
    "bars"), text, no_text, bwr_mm, bwr, dpi, no_gs1_limits. ITF-14 ("itf14", "gtin") is drawn at
    GS1's sizes unless told otherwise."""
    return _image(_lib.barlab_itf_svg, digits, mode, indicator, options, 1).decode("utf-8")


def png(digits, mode="plain", indicator=None, **options):
    """The symbol as a PNG file (bytes) for a printer of `dpi` dots an inch (default 300), as
    itfcode --png draws it: the options of svg() and depth (1 or 8 bits a pixel)."""
    return _image(_lib.barlab_itf_png, digits, mode, indicator, options, 0)


def zpl(digits, mode="plain", indicator=None, *, dpi, **options):
    """The symbol as a ZPL label (a str) for a thermal printer of `dpi` dots an inch (its own: 203,
    300 or 600), as itfcode --zpl writes it: the options of svg(), and label_width_mm and
    label_length_mm, the label across the print head and along the feed (default 4x6 in)."""
    return _image(_lib.barlab_itf_zpl, digits, mode, indicator, dict(options, dpi=dpi),
                  1).decode("ascii")
