// The rows of the codes, from a pasted text, a CSV file or a workbook, each with its number in
// its source (a line or a row from 1), so that a refusal names the row the user sees.
import Papa from 'papaparse';
import { readSheet } from 'read-excel-file/browser';

/** The lines of a pasted text as rows; the empty line after a last line end is not one. */
export function pastedRows(text) {
    const lines = text.split(/\r\n|\n|\r/);
    if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines.map((line, i) => ({ row: i + 1, text: line }));
}

/**
 * A workbook cell that holds a number, a date or a true/false instead of a text: never a code,
 * since a GTIN stored as a number has lost its leading zeros (1234567890128 was 01234567890128);
 * its row is refused. `text` is what the cell shows, for a column name.
 */
export class NotTextCell {
    constructor(value) {
        this.kind = typeof value === 'number' ? 'number' : typeof value === 'boolean' ? 'boolean' : 'date';
        this.text = value instanceof Date ? value.toISOString() : String(value);
    }
}

function cellOf(value) {
    if (value === null || value === undefined) return '';
    return typeof value === 'string' ? value : new NotTextCell(value);
}

/** What a cell shows: its text, or a workbook's number, date or true/false written out. */
export const cellText = (cell) => (cell instanceof NotTextCell ? cell.text : (cell ?? ''));

// The delimiters a CSV file has: the comma, the semicolon of French and German Excel, the tab.
const kDelimiters = [',', ';', '\t'];

// The delimiter of a CSV text: the one that splits its first lines (quotes heeded, blank lines
// left out) into the same number of fields, the most fields when several do; else the one that
// gives the most fields at least; a comma for a single column.
function csvDelimiter(text) {
    let best = { delimiter: ',', even: false, fields: 1 };
    for (const delimiter of kDelimiters) {
        const rows = Papa.parse(text, { delimiter, preview: 10, skipEmptyLines: 'greedy' }).data;
        if (rows.length === 0) continue;
        const counts = rows.map((cells) => cells.length);
        const even = counts.every((n) => n === counts[0]);
        const fields = counts.reduce((least, n) => Math.min(least, n));
        if (fields < 2) continue;
        if ((even && !best.even) || (even === best.even && fields > best.fields)) best = { delimiter, even, fields };
    }
    return best.delimiter;
}

// The text of a CSV file in the encoding it is in: a byte-order mark says it; valid UTF-8 is
// UTF-8; anything else is Windows-1252, as Excel saves "CSV" on a French or English Windows (read
// as UTF-8, its "unité" would show as "unit\uFFFD").
function csvText(bytes) {
    const starts = (...mark) => mark.every((b, i) => bytes[i] === b);
    if (starts(0xef, 0xbb, 0xbf)) return new TextDecoder('utf-8').decode(bytes.subarray(3));
    if (starts(0xff, 0xfe)) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
    if (starts(0xfe, 0xff)) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
    try {
        return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
        return new TextDecoder('windows-1252').decode(bytes);
    }
}

/**
 * The table of a file: rows of cells, texts or NotTextCell. A .xlsx is read as a workbook,
 * anything else as CSV, its delimiter found from its first lines.
 */
export async function readTable(file) {
    if (/\.xlsx$/i.test(file.name)) {
        const rows = await readSheet(file);
        return rows.map((cells) => cells.map(cellOf));
    }
    const text = csvText(new Uint8Array(await file.arrayBuffer()));
    const parsed = Papa.parse(text, { delimiter: csvDelimiter(text), skipEmptyLines: false });
    const rows = parsed.data;
    // Papa gives a last empty record for the line end at the end of the file.
    if (rows.length > 0 && rows[rows.length - 1].length === 1 && rows[rows.length - 1][0] === '') rows.pop();
    if (parsed.errors.length > 0 && rows.length === 0) throw new Error(parsed.errors[0].message);
    return rows;
}

/** The column names of a table: its first row when it is a header, else letters A, B, ... */
export function columnNames(table, header) {
    let width = 0;
    for (const cells of table) width = Math.max(width, cells.length);
    const names = [];
    for (let i = 0; i < width; ++i) {
        const fromHeader = header && table.length > 0 ? cellText(table[0][i]).trim() : '';
        names.push(fromHeader || null);
    }
    return names;
}

/**
 * The rows of one column, numbered as in the file (the header is row 1 when there is one): `rows`
 * of texts to check, and `notText`, the rows whose cell is a NotTextCell, `{ row, kind }`.
 */
export function columnRows(table, column, header) {
    const rows = [];
    const notText = [];
    for (let i = header ? 1 : 0; i < table.length; ++i) {
        const cell = table[i][column] ?? '';
        if (cell instanceof NotTextCell) notText.push({ row: i + 1, kind: cell.kind });
        else rows.push({ row: i + 1, text: cell });
    }
    return { rows, notText };
}
