// Which column of a table holds the codes. A carton file often has the unit's GTIN-13 beside the
// carton's GTIN-14, and labels of the wrong one scan cleanly: so the page never guesses between
// columns. A column could hold the codes when its header names a code or when its cells hold
// digits; with one such column it is taken (and the page says so), with several the user chooses.
import { checkDigit } from 'barlab-itf';

// The characters trimmed around a code: spaces, tabs and the no-break spaces that spreadsheets
// and French number formats put there.
export const kTrimmed = /^[ \t\u00a0\u202f]+|[ \t\u00a0\u202f]+$/g;

// Words of a header, matched as whole words (accented letters count as letters).
const word = (alternatives) => new RegExp(`(?<![\\p{L}\\p{N}])(?:${alternatives})(?![\\p{L}])`, 'iu');
const kCartonHeader = word('carton|cartons|case|colis|caisse|karton|outer|gtin[ _-]?14|dun[ _-]?14|itf[ _-]?14|ean[ _-]?14|ucc[ _-]?14|scc[ _-]?14');
const kUnitHeader = word('ean|ean[ _-]?13|ean[ _-]?8|upc|uc|uvc|unité|unite|unit|units|gtin[ _-]?(?:8|12|13)|consumer|retail|pièce|piece');
const kCodeHeader = word('gtin|ean|upc|itf|code|codes|barcode|code-barres|code barre|codebarre|dun|cb');

// The rows looked at to judge a column: enough to see what it holds, few enough for any file.
const kSampleRows = 200;
const kShownValues = 3;

const cellText = (cell) => (typeof cell === 'string' ? cell : cell?.text ?? '');
const isDigits = (text) => /^[0-9]{8,14}$/.test(text);
// A code a spreadsheet has spoilt on its way out: written as a number in exponent form
// (1,40064E+13), or marked as text ('14006381333938, ="14006381333938"). Its rows are refused, but
// its column must still be among those the user chooses from, or the page would take the unit's
// column beside it as the only one that holds codes.
const isSpoiltCode = (text) => /^[0-9](?:[.,][0-9]+)?E\+?(?:[7-9]|1[0-3])$/i.test(text) || /^(?:'|="?)[0-9]{8,14}"?$/.test(text);

function isGtin14(text) {
    return /^[0-9]{14}$/.test(text) && checkDigit(text.slice(0, 13)) === text[13];
}

/**
 * Whether the first row is data rather than column names: one of its cells holds a code, as text
 * or as a workbook's number (a row then refused, never a header that hides its code).
 */
export function firstRowIsData(table) {
    if (table.length === 0) return false;
    return table[0].some((cell) => isDigits(cellText(cell).replace(kTrimmed, '')));
}

/**
 * What each column looks like: `{ index, header, values, digits, gtin14, carton, unit, code,
 * candidate, rank }`: its first values, whether its cells hold digits (and GTIN-14s with a
 * right check digit), what its header says, and whether it could hold the codes; `rank` orders
 * the candidates, a carton's GTIN-14 first, a unit's GTIN last.
 */
export function describeColumns(table, names, header) {
    const first = header ? 1 : 0;
    const last = Math.min(table.length, first + kSampleRows);
    const columns = names.map((name, index) => ({ index, header: name, values: [], filled: 0, digitCount: 0, gtin14Count: 0, spoiltCount: 0 }));
    for (let r = first; r < last; ++r) {
        const cells = table[r];
        for (const column of columns) {
            const text = cellText(cells[column.index]).replace(kTrimmed, '');
            if (text === '') continue;
            column.filled += 1;
            if (column.values.length < kShownValues) column.values.push(text);
            if (isDigits(text)) {
                column.digitCount += 1;
                if (isGtin14(text)) column.gtin14Count += 1;
            } else if (isSpoiltCode(text)) {
                column.spoiltCount += 1;
            }
        }
    }
    for (const c of columns) {
        const name = c.header ?? '';
        c.digits = c.filled > 0 && c.digitCount * 2 >= c.filled;
        c.gtin14 = c.filled > 0 && c.gtin14Count * 2 >= c.filled;
        c.carton = kCartonHeader.test(name);
        c.unit = !c.carton && kUnitHeader.test(name);
        c.code = c.carton || c.unit || kCodeHeader.test(name);
        // A header that names a code counts when the column is empty or holds some digits: a
        // "Carton, contents" column of "3 x box" holds no codes.
        const codeLike = c.digitCount + c.spoiltCount;
        c.candidate = c.digits || (c.filled > 0 && codeLike * 2 >= c.filled) || (c.code && (c.filled === 0 || codeLike > 0));
        c.rank = (c.gtin14 ? 4 : 0) + (c.carton ? 4 : 0) + (c.code ? 1 : 0) + (c.digits ? 1 : 0) - (c.unit ? 3 : 0);
    }
    return columns;
}

/**
 * The column to take without asking, or null when the user must choose: the only candidate, or
 * the only column. `candidates` are the columns that could hold the codes, the likeliest first
 * (all the columns when none looks like it).
 */
export function chooseColumn(columns) {
    const candidates = columns.filter((c) => c.candidate).sort((a, b) => b.rank - a.rank || a.index - b.index);
    if (candidates.length === 1) return { chosen: candidates[0], candidates };
    if (columns.length === 1) return { chosen: columns[0], candidates: columns };
    return { chosen: null, candidates: candidates.length > 0 ? candidates : columns };
}
