// The label sheets offered, from the one table the package, the label page and itfcode read
// (core/image/label_sheets.json, made a module of the package when it is assembled): lengths in
// mm from the page's top left corner, labels filled row by row from the top left.
import { quoted } from './checks.js';
import table from './label_sheets.js';

const kMmPer = { mm: 1, in: 25.4 };
const kLengths = ['left', 'top', 'labelWidth', 'labelHeight', 'pitchX', 'pitchY'];

function sheetOf({ id, name, paper, unit, columns, rows, ...lengths }) {
    const mm = Object.fromEntries(kLengths.map((field) => [field, lengths[field] * kMmPer[unit]]));
    return Object.freeze({ id, name, paper, ...table.papers[paper], ...mm, columns, rows });
}

/** The label sheets offered, in the order the page lists them. */
export const sheets = Object.freeze(table.sheets.map(sheetOf));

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
