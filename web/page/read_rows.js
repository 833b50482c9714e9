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

// A cell as text: a whole number as its digits (a workbook stores a GTIN typed as a number so).
function cellText(value) {
    if (value === null || value === undefined) return '';
    if (typeof value === 'number') return Number.isInteger(value) ? value.toFixed(0) : String(value);
    if (value instanceof Date) return value.toISOString();
    return String(value);
}

/** The table of a file: rows of cells as texts. A .xlsx is read as a workbook, anything else as CSV. */
export async function readTable(file) {
    if (/\.xlsx$/i.test(file.name)) {
        const rows = await readSheet(file);
        return rows.map((cells) => cells.map(cellText));
    }
    const text = await file.text();
    const parsed = Papa.parse(text.replace(/^\uFEFF/, ''), { skipEmptyLines: false });
    const rows = parsed.data;
    // Papa gives a last empty record for the line end at the end of the file.
    if (rows.length > 0 && rows[rows.length - 1].length === 1 && rows[rows.length - 1][0] === '') rows.pop();
    if (parsed.errors.length > 0 && rows.length === 0) throw new Error(parsed.errors[0].message);
    return rows.map((cells) => cells.map(cellText));
}

/** The column names of a table: its first row when it is a header, else letters A, B, ... */
export function columnNames(table, header) {
    const width = Math.max(0, ...table.map((cells) => cells.length));
    const names = [];
    for (let i = 0; i < width; ++i) {
        const fromHeader = header && table.length > 0 ? (table[0][i] ?? '').trim() : '';
        names.push(fromHeader || null);
    }
    return names;
}

/** The column that most likely holds the codes: one named like a GTIN, else the first. */
export function likelyColumn(names) {
    const i = names.findIndex((name) => name && /gtin|ean|upc|itf|code/i.test(name));
    return i >= 0 ? i : 0;
}

/** The rows of one column, numbered as in the file (the header is row 1 when there is one). */
export function columnRows(table, column, header) {
    const rows = [];
    for (let i = header ? 1 : 0; i < table.length; ++i) rows.push({ row: i + 1, text: table[i][column] ?? '' });
    return rows;
}
