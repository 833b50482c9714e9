// The text lines of a label (the product's name, a quantity), fitted in the labels' font (Label
// Text Sans) by these rules, which every part of the kit that prints text lines follows:
//   - sizes from 10 pt down to 6 pt, in steps of 0.5 pt;
//   - the lines stacked at the top of the label, 1.5 mm below its top edge, centred across it and
//     at most its width less 1.5 mm each side; each line's slot is as tall as the font's bounding
//     box (yMax - yMin) at the sheet's line size, its baseline yMax below the slot's top;
//   - the sheet's line size: the largest step up to 10 pt at which all the slots, a gap of 1.5 mm
//     and the symbol with its quiet zones fit the label's height (the symbol then centred across
//     the label and, down, in the room under the gap); under 6 pt the PDF is refused;
//   - each line: the largest step up to the sheet's line size at which its advance widths fit;
//     still too wide at 6 pt, it is cut to the longest start (whole characters, spaces at its end
//     dropped) followed by "…" that fits, and its row is reported as cut.
//   - a sheet has as many line slots as its row with the most lines, so every symbol is in the same
//     place; lines are NFC first, and a character the font lacks refuses its row (no blank box).
import { quoted } from './checks.js';
import { labelFont } from './label_font.js';

export const kTextSizes = Object.freeze({ most: 10, least: 6, step: 0.5 });
/** The most text lines a label carries. */
export const kMaxTextLines = 2;
export const kTextMarginMm = 1.5;
export const kTextGapMm = 1.5;
const kPointMm = 25.4 / 72;
const kEllipsis = '\u2026';

// A character as a message names it: itself in quotes and its code point.
function characterName(c) {
    const code = c.codePointAt(0);
    const shown = code < 0x20 || code === 0x7f || (code >= 0x80 && code < 0xa0) ? '' : `${JSON.stringify(c)} `;
    return `${shown}(U+${code.toString(16).toUpperCase().padStart(4, '0')})`;
}

/**
 * The text lines of a row, checked: `{ lines }`, the texts in NFC, or `{ problem }` that names the
 * line (from 1) and the character (from 1) that cannot be printed.
 */
export function checkLines(lines) {
    const font = labelFont();
    const checked = new Array(lines.length);
    for (let i = 0; i < lines.length; ++i) {
        const given = lines[i];
        if (typeof given !== 'string') return { problem: `text line ${i + 1}: a text, not ${quoted(given)}` };
        // Only a character from U+0300 on can change in NFC; a text that does not keeps its string.
        const normal = /[\u0300-\uffff]/.test(given) ? given.normalize('NFC') : given;
        const text = normal === given ? given : normal;
        let k = 0;
        for (const c of text) {
            k += 1;
            if (!font.glyphOf.has(c.codePointAt(0))) {
                return { problem: `text line ${i + 1}, character ${k}: ${characterName(c)} is not in the labels' font (Latin, Greek, Cyrillic and common symbols)` };
            }
        }
        checked[i] = text;
    }
    return { lines: checked };
}

const ptToMm = (pt) => pt * kPointMm;

/** The height of a line's slot at `size` pt, in mm. */
export function slotHeightMm(size) {
    const font = labelFont();
    return ptToMm(((font.bbox[3] - font.bbox[1]) / font.unitsPerEm) * size);
}

/**
 * Where `count` lines and the symbol go on a label of `labelWidth` × `labelHeight` mm: the
 * sheet's line size and the symbol's top from the label's top, in mm; throws a RangeError when
 * not even 6 pt fits.
 */
export function textPlan(count, labelWidth, labelHeight, symbol) {
    if (count === 0) return { count, size: 0, symbolTop: (labelHeight - symbol.height) / 2, width: labelWidth };
    const room = labelHeight - kTextMarginMm - kTextGapMm - symbol.height;
    for (let size = kTextSizes.most; size >= kTextSizes.least; size -= kTextSizes.step) {
        const block = count * slotHeightMm(size);
        if (block <= room) {
            const top = kTextMarginMm + block + kTextGapMm;
            return { count, size, symbolTop: top + (labelHeight - top - symbol.height) / 2, width: labelWidth - 2 * kTextMarginMm };
        }
    }
    const needed = kTextMarginMm + count * slotHeightMm(kTextSizes.least) + kTextGapMm + symbol.height;
    const lines = count === 1 ? 'a text line' : `${count} text lines`;
    throw new RangeError(
        `no room for ${lines} at ${kTextSizes.least} pt: the label is ${labelHeight.toFixed(1)} mm high and needs ${needed.toFixed(1)} mm ` +
            `(the symbol ${symbol.height.toFixed(1)} mm, the lines ${(count * slotHeightMm(kTextSizes.least)).toFixed(1)} mm, margin and gap ${(kTextMarginMm + kTextGapMm).toFixed(1)} mm): ` +
            'take a smaller module, a taller label or fewer lines',
    );
}

/**
 * One checked line fitted to `plan`: `{ text, size, width, cut }`, the text as printed (cut, with
 * the ellipsis), its size in pt, its width in mm and whether it was cut. Walks the text once (twice
 * when it is cut) and makes no array: a sheet of 50,000 labels fits 100,000 lines.
 */
export function fitLine(text, plan) {
    const font = labelFont();
    const upem = font.unitsPerEm;
    const advance = (c) => font.advances[font.glyphOf.get(c.codePointAt(0))];
    // The widths in font units that fit at a size.
    const roomAt = (size) => (plan.width / ptToMm(size)) * upem;
    const leastRoom = roomAt(kTextSizes.least);
    let width = 0;
    let fits = true;
    for (const c of text) {
        width += advance(c);
        if (width > leastRoom) {
            fits = false;
            break;
        }
    }
    if (fits) {
        let size = plan.size;
        while (size > kTextSizes.least && width > roomAt(size)) size -= kTextSizes.step;
        return { text, size, width: ptToMm(size) * (width / upem), cut: false };
    }
    // Cut: the longest start, spaces at its end dropped, that fits with the ellipsis.
    let used = advance(kEllipsis);
    let end = 0;
    for (const c of text) {
        const a = advance(c);
        if (used + a > leastRoom) break;
        used += a;
        end += c.length;
    }
    while (end > 0 && /\s/u.test(text[end - 1])) {
        end -= 1;
        used -= advance(text[end]);
    }
    return { text: text.slice(0, end) + kEllipsis, size: kTextSizes.least, width: ptToMm(kTextSizes.least) * (used / upem), cut: true };
}

/** The glyph id of each character of a checked line, in order, to `visit`. */
export function forEachGlyph(text, visit) {
    const font = labelFont();
    for (const c of text) visit(font.glyphOf.get(c.codePointAt(0)));
}

/** The baseline of line `index` (from 0) below the label's top, in mm. */
export function baselineMm(plan, index) {
    const font = labelFont();
    return kTextMarginMm + index * slotHeightMm(plan.size) + ptToMm((font.bbox[3] / font.unitsPerEm) * plan.size);
}
