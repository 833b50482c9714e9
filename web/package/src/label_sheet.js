// Sheets of ITF-14 labels as a PDF: every accepted row gets one label, in order, from the chosen
// first label on; the symbol is centred in its label at its exact size, the bars and the frame as
// filled rectangles and the clear text as the OCR-B outlines, all from the encoder's layout.
import { PDFDocument, PDFName, appendBezierCurve, closePath, fill, lineTo, moveTo } from 'pdf-lib';

import { kMaxLabels, kMaxRows, optionsObject, quoted, textProblem } from './checks.js';
import { digitOutline, encodeLine, gtin14Line, layOutSymbol } from './encoder.js';
import { embedLabelFont } from './label_font.js';
import { baselineMm, checkLines, fitLine, forEachGlyph, kMaxTextLines, textPlan } from './label_text.js';
import { bearerStyleOf, printLayout, printerOf } from './printer.js';
import { customSheet, sheetById } from './sheets.js';

const kPointsPerMm = 72 / 25.4;
/**
 * The modules offered, in mm: GS1's range for ITF-14, 0.495 to 1.016 mm; `gs1Limits: false` lets
 * the module go down to `leastWithoutGs1Limits`, as itfcode --no-gs1-limits does.
 */
export const kModuleRangeMm = Object.freeze({ least: 0.495, usual: 0.495, most: 1.016, leastWithoutGs1Limits: 0.25 });
// The longest GTIN-14 symbol is the same for every GTIN-14: the layout of any one gives the size.
const kSizingDigits = '00000000000000';

function resolveSheet(sheet) {
    if (typeof sheet === 'string') {
        const found = sheetById(sheet);
        if (!found) throw new RangeError(`unknown label sheet ${quoted(sheet)}`);
        return found;
    }
    if (sheet && typeof sheet === 'object') return sheet.id && sheetById(sheet.id) === sheet ? sheet : customSheet(sheet);
    throw new TypeError('sheet: give the id of a label sheet or its dimensions');
}

// The symbol's size in mm: exact, or in the whole dots of a printer with a dpi.
function symbolSize(moduleMm, printer, gs1Limits) {
    if (printer.dpi !== 'any') {
        const p = printLayout(kSizingDigits, moduleMm, printer, gs1Limits);
        return { width: (p.width * 25.4) / p.dpi, height: (p.height * 25.4) / p.dpi };
    }
    const layout = layOutSymbol(kSizingDigits, { moduleMm });
    return { width: layout.width * moduleMm, height: layout.height * moduleMm };
}

const mm = (value) => value.toFixed(1).replace(/\.0$/, '');

/**
 * Checks that an ITF-14 at `moduleMm` fits the labels of `sheet`: returns its size in mm, or
 * throws a RangeError that says which modules fit. A module under GS1's minimum is refused
 * unless `gs1Limits` is false. With a `printer` that has a dpi, the size is the one printed
 * there, the module in whole dots.
 */
export function checkModule(sheet, moduleMm, options = {}) {
    const { gs1Limits = true, printer } = optionsObject(options, 'the options');
    const s = resolveSheet(sheet);
    const p = printerOf(printer);
    if (typeof gs1Limits !== 'boolean') throw new TypeError(`gs1Limits: true or false, not ${quoted(gs1Limits)}`);
    const { most } = kModuleRangeMm;
    const least = gs1Limits ? kModuleRangeMm.least : kModuleRangeMm.leastWithoutGs1Limits;
    // Compared only once it is a number: a text or an object would be converted, a Symbol throws.
    if (typeof moduleMm !== 'number') throw new RangeError(`the module is ${least} to ${most} mm, not ${quoted(moduleMm)}`);
    if (gs1Limits && moduleMm >= kModuleRangeMm.leastWithoutGs1Limits && moduleMm < least) {
        throw new RangeError(`a module of ${moduleMm} mm is under GS1's minimum of ${least} mm for ITF-14`);
    }
    if (!(moduleMm >= least && moduleMm <= most)) {
        throw new RangeError(`the module is ${least} to ${most} mm, not ${quoted(moduleMm)}`);
    }
    const size = symbolSize(moduleMm, p, gs1Limits);
    if (size.width <= s.labelWidth && size.height <= s.labelHeight) return size;
    let largest = 0;
    for (let m = Math.round(most * 1000); m >= Math.round(least * 1000); m -= 1) {
        const trial = symbolSize(m / 1000, p, gs1Limits);
        if (trial.width <= s.labelWidth && trial.height <= s.labelHeight) {
            largest = m / 1000;
            break;
        }
    }
    const fits = largest > 0 ? `modules from ${least} to ${largest} mm fit` : `no module from ${least} mm fits`;
    throw new RangeError(
        `a module of ${moduleMm} mm makes a symbol of ${mm(size.width)} × ${mm(size.height)} mm, ` +
            `larger than the label of ${mm(s.labelWidth)} × ${mm(s.labelHeight)} mm: ${fits}`,
    );
}

/**
 * Where `lineCount` text lines (0 to 2) and the symbol go on a label of `sheet` at `moduleMm`, as
 * labelSheet puts them (label_text.js has the rules): `{ size, symbolTop, width, baselines }` in
 * pt and mm from the label's top left corner, and `fit(text)`, a line as printed: `{ text, size,
 * width, cut }`. Throws a RangeError when the label has no room for the lines at 6 pt, or for a
 * text the font cannot print.
 */
export function textLayout(sheet, moduleMm, lineCount, options = {}) {
    const { gs1Limits = true, printer } = optionsObject(options, 'the options');
    if (!Number.isInteger(lineCount) || lineCount < 0 || lineCount > kMaxTextLines) {
        throw new RangeError(`lineCount: 0 to ${kMaxTextLines} text lines, not ${quoted(lineCount)}`);
    }
    const s = resolveSheet(sheet);
    const plan = textPlan(lineCount, s.labelWidth, s.labelHeight, checkModule(s, moduleMm, { gs1Limits, printer: printerOf(printer) }));
    const fit = (text) => {
        const checked = checkLines([text]);
        if (checked.problem) throw new RangeError(checked.problem);
        return fitLine(checked.lines[0], plan);
    };
    return { size: plan.size, symbolTop: plan.symbolTop, width: plan.width, baselines: Array.from({ length: lineCount }, (_, i) => baselineMm(plan, i)), fit };
}

const kNoLines = Object.freeze([]);

// The rows to label: strings numbered from 1, or { row, text, lines } with the caller's numbers
// (from 1 when it has none) and text lines. A value that is neither stays as it is, for checkRows
// to refuse with its row; so does a line that is no text.
function rowsOf(gtins) {
    if (!Array.isArray(gtins)) throw new TypeError(`gtins: give an array of texts, not ${quoted(gtins)}`);
    if (gtins.length > kMaxRows) throw new RangeError(`${gtins.length} rows: gtins holds at most ${kMaxRows}`);
    const rows = new Array(gtins.length);
    for (let i = 0; i < gtins.length; ++i) {
        const item = gtins[i];
        if (item === null || typeof item !== 'object' || !('text' in item)) {
            rows[i] = { row: i + 1, text: item };
            continue;
        }
        const { row = i + 1, text, lines } = item;
        if (!Number.isSafeInteger(row) || row < 1) {
            throw new TypeError(`gtins[${i}].row: a whole number from 1, not ${quoted(row)}`);
        }
        if (lines !== undefined && !Array.isArray(lines)) throw new TypeError(`gtins[${i}].lines: an array of texts, not ${quoted(lines)}`);
        if (lines !== undefined && lines.length > kMaxTextLines) {
            throw new RangeError(`gtins[${i}].lines: at most ${kMaxTextLines} text lines, not ${lines.length}`);
        }
        rows[i] = { row, text, lines };
    }
    return rows;
}

/**
 * The GTIN-14 of each row, in order, and the rows refused. `input` is 'gtin' (a GTIN-8, -12, -13
 * or -14 with its check digit, `indicator` before the shorter ones, as itfcode --gtin) or 'itf14'
 * (13 digits get their check digit, 14 have theirs verified, as itfcode --itf14). Blank rows are
 * counted, not labelled.
 */
export function checkRows(gtins, options = {}) {
    const { labels, refused, blank } = checkedRows(gtins, options);
    return { labels, refused, blank };
}

// checkRows with each label's text lines checked (a line that is no text, or has a character the
// labels' font lacks, refuses its row) and kept in `lines`, beside `labels`, for the drawing.
function checkedRows(gtins, options) {
    const { input = 'gtin', indicator } = optionsObject(options, 'the options');
    if (input !== 'gtin' && input !== 'itf14') throw new RangeError(`input: "gtin" or "itf14", not ${quoted(input)}`);
    // As itfcode refuses --indicator without --gtin: dropping it would label another number.
    if (input === 'itf14' && indicator !== undefined && indicator !== null) {
        throw new RangeError('indicator is for input "gtin": it puts a GTIN-8, -12 or -13 into a GTIN-14 (input is "itf14")');
    }
    const labels = [];
    const texts = [];
    const refused = [];
    let blank = 0;
    for (const { row, text, lines } of rowsOf(gtins)) {
        const problem = textProblem(text, 'gtin');
        if (problem !== null) {
            refused.push({ row, column: 0, reason: problem.reason });
            continue;
        }
        const result = input === 'gtin' ? gtin14Line(text, indicator) : encodeLine(text, 'itf14');
        if (result.status === 'refused') {
            refused.push({ row, column: result.column, reason: result.reason });
            continue;
        }
        if (result.status === 'blank') {
            blank += 1;
            continue;
        }
        const checked = lines === undefined || lines.length === 0 ? null : checkLines(lines);
        if (checked?.problem) {
            refused.push({ row, column: 0, reason: checked.problem });
            continue;
        }
        labels.push({ row, gtin14: result.digits });
        texts.push(checked === null ? kNoLines : checked.lines);
    }
    return { labels, lines: texts, refused, blank };
}

/** Where label number `index` (from 0, the first label position included) goes: its sheet and its top left corner in mm. */
export function labelPlace(sheet, index) {
    const perSheet = sheet.columns * sheet.rows;
    const onSheet = index % perSheet;
    return {
        page: Math.floor(index / perSheet),
        x: sheet.left + (onSheet % sheet.columns) * sheet.pitchX,
        y: sheet.top + Math.floor(onSheet / sheet.columns) * sheet.pitchY,
    };
}

// A form of each digit's outline, drawn at one font unit a point; placed with a matrix.
function digitForms(doc) {
    const forms = [];
    for (let d = 0; d < 10; ++d) {
        const ops = [];
        for (const { op, points } of digitOutline(d)) {
            if (op === 'M') ops.push(moveTo(...points[0]));
            else if (op === 'L') ops.push(lineTo(...points[0]));
            else if (op === 'C') ops.push(appendBezierCurve(...points[0], ...points[1], ...points[2]));
            else ops.push(closePath());
        }
        ops.push(fill());
        forms.push(doc.context.register(doc.context.formXObject(ops, { BBox: doc.context.obj([-100, -100, 1100, 1100]) })));
    }
    return forms;
}

// A page's content stream written as ASCII bytes into one buffer kept from page to page, so that
// a sheet of labels makes no text to collect. Numbers get at most five decimals (a 30,000th of a
// dot at 600 dpi), no trailing zeros.
class Content {
    bytes = new Uint8Array(1 << 16);
    length = 0;

    // Room for `count` more bytes.
    reserve(count) {
        if (this.length + count <= this.bytes.length) return;
        const grown = new Uint8Array(Math.max(2 * this.bytes.length, this.length + count));
        grown.set(this.bytes.subarray(0, this.length));
        this.bytes = grown;
    }

    text(text) {
        this.reserve(text.length);
        for (let i = 0; i < text.length; ++i) this.bytes[this.length++] = text.charCodeAt(i);
    }

    number(value) {
        const text = value.toFixed(5);
        let end = text.length;
        while (text[end - 1] === '0') end -= 1;
        if (text[end - 1] === '.') end -= 1;
        this.text(end === 2 && text.startsWith('-0') ? '0 ' : `${text.slice(0, end)} `);
    }

    // A glyph id as four hex digits.
    hex4(value) {
        this.reserve(4);
        for (let shift = 12; shift >= 0; shift -= 4) {
            const digit = (value >> shift) & 15;
            this.bytes[this.length++] = digit < 10 ? 48 + digit : 55 + digit;
        }
    }

    // The bytes so far, and the buffer emptied for the next page.
    take() {
        const taken = this.bytes.subarray(0, this.length);
        this.length = 0;
        return taken;
    }
}

// One label's drawing: the bars and the frame as one filled path of rectangles `[x, y, width,
// height]` in points, then each digit's form placed with a matrix.
function labelContent(out, rects, digits, digitNames) {
    out.text('q 0 g\n');
    for (const rect of rects) {
        for (const v of rect) out.number(v);
        out.text('re\n');
    }
    out.text('f\n');
    for (const { digit, scale, x, y } of digits) {
        out.text('q ');
        for (const v of [scale, 0, 0, scale, x, y]) out.number(v);
        out.text(`cm ${digitNames[digit]} Do Q\n`);
    }
    out.text('Q\n');
}

function drawLabel(out, digitNames, layout, originMm, pageHeightMm) {
    const m = layout.moduleMm;
    const k = kPointsPerMm;
    const rects = [...layout.bars, ...layout.bearers].map((r) => [(originMm.x + r.x * m) * k, (pageHeightMm - originMm.y - (r.y + r.height) * m) * k, r.width * m * k, r.height * m * k]);
    const scale = layout.digitScale * m * k;
    const digits = layout.digits.map((d) => ({ digit: d.digit, scale, x: (originMm.x + d.x * m) * k, y: (pageHeightMm - originMm.y - d.baseline * m) * k }));
    labelContent(out, rects, digits, digitNames);
}

// A label on the printer's dot grid, its symbol's top left corner at dot `origin` of the page
// (counted from its top left corner). Each box is drawn a quarter of a dot inside its dots on
// every edge: a RIP that paints every pixel a fill touches and a renderer that paints every pixel
// whose centre it covers then both paint exactly its dots.
function drawPrintedLabel(out, digitNames, p, origin, pageHeightPt) {
    const k = 72 / p.dpi;
    const rects = [...p.bars, ...p.bearers].map((b) => [(origin.x + b.left + 0.25) * k, pageHeightPt - (origin.y + b.bottom - 0.25) * k, (b.right - b.left - 0.5) * k, (b.bottom - b.top - 0.5) * k]);
    const dots = p.dotsPerModule;
    const scale = p.digitScale * dots * k;
    const digits = p.digits.map((d) => ({ digit: d.digit, scale, x: (origin.x + d.x * dots) * k, y: pageHeightPt - (origin.y + d.baseline * dots) * k }));
    labelContent(out, rects, digits, digitNames);
}

// A label's text lines, fitted: each one centred across the label at its baseline, its glyph ids
// as a hex string of the Type 0 font /L. Adds the glyphs drawn to `used` and returns the lines cut.
function drawText(out, lines, plan, place, pageHeightMm, used) {
    const cut = [];
    if (lines.length === 0) return cut;
    const k = kPointsPerMm;
    out.text('q 0 g BT\n');
    lines.forEach((line, i) => {
        if (line === '') return;
        const fitted = fitLine(line, plan);
        if (fitted.cut) cut.push({ line: i + 1, printed: fitted.text });
        out.text('1 0 0 1 ');
        out.number((place.x + (place.labelWidth - fitted.width) / 2) * k);
        out.number((pageHeightMm - place.y - baselineMm(plan, i)) * k);
        out.text(`Tm /L `);
        out.number(fitted.size);
        out.text('Tf <');
        forEachGlyph(fitted.text, (g) => {
            used.add(g);
            out.hex4(g);
        });
        out.text('> Tj\n');
    });
    out.text('ET Q\n');
    return cut;
}

/**
 * A PDF of ITF-14 labels on `sheet` (an id of `sheets`, or a custom sheet's dimensions), one label
 * for each accepted row of `gtins`, from label position `firstLabel` (1 = top left) of the first
 * sheet on. Resolves to `{ pdf, refused, labels, blank, sheets }`: the PDF's bytes, the refused
 * rows `{ row, column, reason }`, the rows labelled `{ row, gtin14 }` in sheet order, the count of
 * blank rows and of sheets. Throws a RangeError for a sheet, module or position that cannot be used;
 * a module under GS1's 0.495 mm is one, unless `gs1Limits` is false. `printer` ({ dpi,
 * barReductionDots }, see printerOf) puts every edge on the dot grid of a printer of that dpi
 * printing the page at 100 %, the module in whole dots; without it the geometry is exact.
 * `bearerStyle` 'bars' draws only the top and bottom bearer bars (GS1 allows it on labels).
 * A row `{ text, lines }` puts up to two text lines above its symbol (label_text.js fits them);
 * `cut` lists the lines cut to fit, `{ row, line, printed }`, and a label too short for its
 * lines at 6 pt is a RangeError.
 */
export async function labelSheet(options) {
    const { gtins, sheet, moduleMm = kModuleRangeMm.usual, gs1Limits = true, indicator, firstLabel = 1, input = 'gtin', title = 'ITF-14 labels', printer, bearerStyle } = optionsObject(options, 'labelSheet');
    if (typeof title !== 'string') throw new TypeError(`title: a text, not ${quoted(title)}`);
    const s = resolveSheet(sheet);
    const p = printerOf(printer);
    const bearers = bearerStyleOf(bearerStyle);
    const size = checkModule(s, moduleMm, { gs1Limits, printer: p });
    const perSheet = s.columns * s.rows;
    if (!Number.isInteger(firstLabel) || firstLabel < 1 || firstLabel > perSheet) {
        throw new RangeError(`firstLabel: a position from 1 to ${perSheet} on this sheet, not ${quoted(firstLabel)}`);
    }
    const { labels, lines: texts, refused, blank } = checkedRows(gtins, { input, indicator });
    if (labels.length > kMaxLabels) {
        throw new RangeError(`${labels.length} labels: one PDF holds at most ${kMaxLabels} (make it in parts)`);
    }

    const lineCount = texts.reduce((most, l) => Math.max(most, l.length), 0);
    const plan = textPlan(lineCount, s.labelWidth, s.labelHeight, size);

    const doc = await PDFDocument.create({ updateMetadata: false });
    doc.setTitle(title);
    doc.setProducer('Barlab ITF label sheets');
    doc.setCreator('Barlab ITF label sheets');
    // The digits' forms as /D0 to /D9, in one resources dictionary that every page shares.
    // The text lines' font as /L, written once every glyph drawn is known.
    const fontRef = lineCount > 0 ? doc.context.nextRef() : null;
    const used = new Set();
    const cut = [];
    const xObjects = Object.fromEntries(digitForms(doc).map((ref, d) => [`D${d}`, ref]));
    const resources = doc.context.register(doc.context.obj(fontRef ? { XObject: xObjects, Font: { L: fontRef } } : { XObject: xObjects }));
    const digitNames = Array.from({ length: 10 }, (_, d) => `/D${d}`);
    // One content stream a page, compressed as soon as the page is full: the labels of the
    // pages before it are then bytes, not objects.
    let pages = 0;
    let current = null;
    const content = new Content();
    const finishPage = () => {
        if (current) current.page.node.set(PDFName.of('Contents'), doc.context.register(doc.context.flateStream(content.take())));
    };
    labels.forEach(({ row, gtin14 }, i) => {
        const place = labelPlace(s, firstLabel - 1 + i);
        while (place.page >= pages) {
            finishPage();
            const page = doc.addPage([s.pageWidth * kPointsPerMm, s.pageHeight * kPointsPerMm]);
            page.node.set(PDFName.of('Resources'), resources);
            current = { page };
            pages += 1;
        }
        const origin = { x: place.x + (s.labelWidth - size.width) / 2, y: place.y + plan.symbolTop };
        if (p.dpi === 'any') {
            const layout = layOutSymbol(gtin14, { moduleMm });
            // The layout's bearers are top, bottom, left, right: bars only keeps the first two.
            if (bearers === 'bars') layout.bearers = layout.bearers.slice(0, 2);
            drawLabel(content, digitNames, layout, origin, s.pageHeight);
        } else {
            const dot = (mm) => Math.round((mm * p.dpi) / 25.4);
            drawPrintedLabel(content, digitNames, printLayout(gtin14, moduleMm, p, gs1Limits, bearers), { x: dot(origin.x), y: dot(origin.y) }, s.pageHeight * kPointsPerMm);
        }
        for (const c of drawText(content, texts[i], plan, { x: place.x, y: place.y, labelWidth: s.labelWidth }, s.pageHeight, used)) cut.push({ row, ...c });
    });
    finishPage();
    if (fontRef) embedLabelFont(doc, fontRef, used);
    if (pages === 0) doc.addPage([s.pageWidth * kPointsPerMm, s.pageHeight * kPointsPerMm]);
    const pdf = await doc.save({ useObjectStreams: true });
    return { pdf, refused, labels, blank, sheets: Math.max(pages, 1), cut };
}
