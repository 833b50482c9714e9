// Writes the label sheets with text lines that check_label_text_itfcode.py compares with
// itfcode's: for each case of CASES_JSON ({ name, sheet, moduleMm, printer, rows: [{ gtin, lines }] }) the
// PDF of labelSheet() and what it said (the rows labelled, refused and cut) in NAME.json.
// Usage: node make_label_text_sheets.mjs PACKAGE_INDEX CASES_JSON FOLDER
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [indexPath, casesPath, folder] = process.argv.slice(2);
const pkg = await import(pathToFileURL(indexPath).href);
// Where label `i` is: its sheet (from 0) and its box in mm from the page's top left corner.
function place(id, i) {
    const s = pkg.sheets.find((entry) => entry.id === id);
    return { ...pkg.labelPlace(s, i), width: s.labelWidth, height: s.labelHeight };
}
for (const c of JSON.parse(fs.readFileSync(casesPath, 'utf8'))) {
    // Row numbers as the CSV's lines, after its header.
    const gtins = c.rows.map((r, i) => ({ row: i + 2, text: r.gtin, lines: r.lines }));
    const sheet = await pkg.labelSheet({ gtins, sheet: c.sheet, moduleMm: c.moduleMm, ...(c.printer ? { printer: c.printer } : {}) });
    fs.writeFileSync(path.join(folder, `${c.name}-package.pdf`), sheet.pdf);
    fs.writeFileSync(path.join(folder, `${c.name}-package.json`), JSON.stringify({ labels: sheet.labels.map((l, i) => ({ ...l, ...place(c.sheet, i) })), refused: sheet.refused, cut: sheet.cut }));
}
