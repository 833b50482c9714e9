"""TrueType instructions that keep the bars on whole pixels at small sizes.

Below SNAP_BELOW_PIXELS pixels per module the control program rounds the module to a whole number
of pixels (at least one), and each glyph program puts every bar and bearer edge on that grid, so
that small sizes keep exact 1:3 bars instead of losing narrow bars; the clear-text digits move
with the centre of their half of the pair. From that width up the outlines are left alone and
the glyphs keep their linear advances, which is what applications that lay text out with design
widths expect when they print. Rasterisers that ignore horizontal hints for fonts not marked
ClearType-native (FreeType's grey modes) draw the plain outlines at every size; the fonts are
deliberately not marked, so that they keep outlines and linear advances in step.
"""

from fontTools.ttLib.tables import ttProgram

SNAP_BELOW_PIXELS = 2

# Storage 0: snapping on; storage 1: the module in pixels before rounding. CVT 0: the module.
FONT_PROGRAM = [
    # Function 0 (point, modules * 64): when snapping, puts the point's x on the module grid.
    "PUSH[ ] 0",
    "FDEF[ ]",
    "PUSH[ ] 0",
    "RS[ ]",
    "IF[ ]",
    "PUSH[ ] 0",
    "RCVT[ ]",
    "MUL[ ]",
    "SCFS[ ]",
    "ELSE[ ]",
    "POP[ ]",
    "POP[ ]",
    "EIF[ ]",
    "ENDF[ ]",
    # Function 1 (points..., count, centre in modules * 64): shifts the points by as much as the
    # snapping moves the centre (nothing when not snapping).
    "PUSH[ ] 1",
    "FDEF[ ]",
    "PUSH[ ] 0",
    "RS[ ]",
    "IF[ ]",
    "PUSH[ ] 0",
    "RCVT[ ]",
    "PUSH[ ] 1",
    "RS[ ]",
    "SUB[ ]",
    "MUL[ ]",
    "ELSE[ ]",
    "POP[ ]",
    "PUSH[ ] 0",
    "EIF[ ]",
    "SWAP[ ]",
    "SLOOP[ ]",
    "SHPIX[ ]",
    "ENDF[ ]",
]

CONTROL_PROGRAM = [
    "SVTCA[1]",
    "PUSH[ ] 1 0",
    "RCVT[ ]",
    "WS[ ]",
    "PUSH[ ] 0 0",
    "RCVT[ ]",
    "PUSH[ ] %d" % (SNAP_BELOW_PIXELS * 64),
    "LT[ ]",
    "WS[ ]",
    "PUSH[ ] 0",
    "RS[ ]",
    "IF[ ]",
    "PUSH[ ] 0 0",
    "RCVT[ ]",
    "ROUND[00]",
    "PUSH[ ] 64",
    "MAX[ ]",
    "WCVTP[ ]",
    "EIF[ ]",
]

FUNCTION_COUNT = 2
STORAGE_COUNT = 2


def program(lines):
    p = ttProgram.Program()
    p.fromAssembly(lines)
    return p


def hint_glyph(glyph, module, grid_points, advance_modules, text_runs):
    """Writes the glyph program; returns the stack depth it needs.

    grid_points: indices of the points on the module grid (bars, bearers); text_runs: (first
    point, point count, centre in modules) of each clear-text digit.
    """
    args = []
    for index in grid_points:
        x = glyph.coordinates[index][0]
        # The edges of narrowed bars may fall between 1/64 modules; where the grid is snapped
        # (fewer than two pixels a module) a few hundredths of a pixel do not matter.
        args += [index, round(x * 64 / module)]
    args += [len(glyph.coordinates) + 1, advance_modules * 64]  # phantom point 2: the advance
    pairs = len(args) // 2
    lines = ["SVTCA[1]", "PUSH[ ] " + " ".join(map(str, args + [pairs, 0])), "LOOPCALL[ ]"]
    depth = len(args) + 2 + 2
    for first, count, centre_modules in text_runs:
        shift_args = list(range(first, first + count)) + [count, round(centre_modules * 64), 1]
        lines += ["PUSH[ ] " + " ".join(map(str, shift_args)), "CALL[ ]"]
        depth = max(depth, len(shift_args) + 3)
    glyph.program = program(lines)
    return depth
