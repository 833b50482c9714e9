// Label sheets that hold an ITF-14 carton label (at least 83 x 45 mm at the module of 0.495 mm),
// after their makers' published dimensions, in mm: the page, the first label's top left corner
// from the page's top left corner, the label, the pitch from one label to the next (across and
// down) and the count of columns and rows. Labels are filled row by row, from the top left.
import { quoted } from './checks.js';

const A4 = { paper: 'A4', pageWidth: 210, pageHeight: 297 };
const LETTER = { paper: 'US Letter', pageWidth: 215.9, pageHeight: 279.4 };
const inch = (value) => value * 25.4;

function sheet(id, name, page, left, top, labelWidth, labelHeight, pitchX, pitchY, columns, rows) {
    return Object.freeze({ id, name, ...page, left, top, labelWidth, labelHeight, pitchX, pitchY, columns, rows });
}

/** The label sheets offered, in the order the page lists them. */
export const sheets = Object.freeze([
    sheet('avery-l7165', 'Avery L7165 / J8165 (99.1 × 67.7 mm, 8)', A4, 4.65, 13.1, 99.1, 67.7, 101.6, 67.7, 2, 4),
    sheet('avery-l7169', 'Avery L7169 / J8169 (99.1 × 139 mm, 4)', A4, 5.0, 7.05, 99.1, 139, 101.5, 139, 2, 2),
    sheet('herma-4457', 'Herma 4457 (105 × 48 mm, 12)', A4, 0, 5.5, 105, 48, 105, 48, 2, 6),
    sheet('herma-4099', 'Herma 4099 (96 × 50.8 mm, 10)', A4, 8, 21.5, 96, 50.8, 99, 50.8, 2, 5),
    sheet('herma-10809', 'Herma 10809 (105 × 148 mm, 4)', A4, 0, 0, 105, 148, 105, 148, 2, 2),
    sheet('herma-4284', 'Herma 4284 (192 × 61.5 mm, 4)', A4, 9, 13.5, 192, 61.5, 192, 69.5, 1, 4),
    sheet('zweckform-4761', 'Avery Zweckform 4761 (192 × 61 mm, 4)', A4, 8.8, 26.5, 192, 61, 192, 61, 1, 4),
    sheet('avery-5163', 'Avery 5163 (4 × 2 in, 10)', LETTER, inch(0.1625), inch(0.5), inch(4), inch(2), inch(4.1875), inch(2), 2, 5),
    sheet('avery-5164', 'Avery 5164 (4 × 3⅓ in, 6)', LETTER, inch(0.15625), inch(0.5), inch(4), inch(10 / 3), inch(4.1875), inch(10 / 3), 2, 3),
    sheet('avery-5168', 'Avery 5168 (3½ × 5 in, 4)', LETTER, inch(0.5), inch(0.5), inch(3.5), inch(5), inch(4), inch(5), 2, 2),
    sheet('avery-6874', 'Avery 6874 (3¾ × 3 in, 6)', LETTER, inch(0.375), inch(0.625), inch(3.75), inch(3), inch(4), inch(3.375), 2, 3),
    sheet('avery-5126', 'Avery 5126 (8½ × 5½ in, 2)', LETTER, 0, 0, inch(8.5), inch(5.5), inch(8.5), inch(5.5), 1, 2),
    sheet('avery-8165', 'Avery 8165 (8½ × 11 in, 1)', LETTER, 0, 0, inch(8.5), inch(11), inch(8.5), inch(11), 1, 1),
]);

const kSheetFields = ['pageWidth', 'pageHeight', 'left', 'top', 'labelWidth', 'labelHeight', 'pitchX', 'pitchY', 'columns', 'rows'];

/**
 * A sheet of one's own from its dimensions in mm (the fields of an entry of `sheets`), checked:
 * a RangeError names the first field that is wrong.
 */
export function customSheet(fields) {
    if (fields === null || typeof fields !== 'object') throw new TypeError(`a custom sheet: an object of its dimensions, not ${quoted(fields)}`);
    const values = {};
    for (const name of kSheetFields) {
        const given = fields[name];
        // A number, or the text of one as a form field holds it.
        const value = typeof given === 'number' || typeof given === 'string' ? Number(given) : NaN;
        const shown = typeof given === 'string' && given.length <= 40 ? given : quoted(given);
        const whole = name === 'columns' || name === 'rows';
        const least = name === 'left' || name === 'top' ? 0 : whole ? 1 : Number.MIN_VALUE;
        if (!Number.isFinite(value) || value < least || (whole && !Number.isInteger(value))) {
            throw new RangeError(`${name}: ${shown} is not ${whole ? 'a whole number from 1' : least === 0 ? 'a length from 0 mm' : 'a length over 0 mm'}`);
        }
        values[name] = value;
    }
    const v = values;
    if (v.pitchX < v.labelWidth && v.columns > 1) throw new RangeError(`pitchX: ${v.pitchX} mm is less than the label's width, ${v.labelWidth} mm`);
    if (v.pitchY < v.labelHeight && v.rows > 1) throw new RangeError(`pitchY: ${v.pitchY} mm is less than the label's height, ${v.labelHeight} mm`);
    const right = v.left + (v.columns - 1) * v.pitchX + v.labelWidth;
    const bottom = v.top + (v.rows - 1) * v.pitchY + v.labelHeight;
    const slack = 0.05;
    if (right > v.pageWidth + slack) throw new RangeError(`columns: the labels end ${right.toFixed(1)} mm from the left edge, past the page's width of ${v.pageWidth} mm`);
    if (bottom > v.pageHeight + slack) throw new RangeError(`rows: the labels end ${bottom.toFixed(1)} mm from the top edge, past the page's height of ${v.pageHeight} mm`);
    return Object.freeze({ id: 'custom', name: fields.name ?? 'Custom', paper: 'custom', ...values });
}

/** The sheet of `id` among `sheets`, or undefined. */
export function sheetById(id) {
    return sheets.find((s) => s.id === id);
}
