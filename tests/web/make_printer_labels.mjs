// Writes the printer-true files that check_printer_labels.py reads: for each printer setting a
// label sheet PDF and the ZPL labels of the same codes, each ZPL label rendered by zpl-renderer-js
// at the printer's dots a mm, a sheet at the exact geometry, and cases.json that says what is
// where.
// Usage: node make_printer_labels.mjs PACKAGE_INDEX FOLDER
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

// The renderer is one of the tests' npm packages, locked in web/package-lock.json.
const { ready } = createRequire(new URL('../../web/package.json', import.meta.url))('zpl-renderer-js');

const [indexPath, folder] = process.argv.slice(2);
const pkg = await import(pathToFileURL(indexPath).href);
const { api } = await ready;

// Codes of every digit in every place: 13 digits each from a fixed sequence, check digit added.
let seed = 12345;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const bodies = Array.from({ length: 8 }, () => Array.from({ length: 13 }, () => Math.floor(random() * 10)).join(''));

const kSheet = 'avery-l7165';
const kStock = '4x6in';
const cases = [];
// The bearer bars only at one resolution: the sides of the frame go, the rest stays.
for (const [dpi, barReductionDots, bearerStyle = 'frame'] of [[203, 0], [203, 1], [300, 0], [300, 2], [600, 0], [600, 3], [300, 1, 'bars']]) {
    const printer = { dpi, barReductionDots };
    const name = `${dpi}dpi-bwr${barReductionDots}-${bearerStyle}`;
    const sheet = await pkg.labelSheet({ gtins: bodies, input: 'itf14', sheet: kSheet, printer, bearerStyle });
    const sheetFile = path.join(folder, `${name}.pdf`);
    fs.writeFileSync(sheetFile, sheet.pdf);
    const s = pkg.sheets.find((entry) => entry.id === kSheet);
    const labels = sheet.labels.map(({ gtin14 }, i) => ({ gtin14, ...pkg.labelPlace(s, i), width: s.labelWidth, height: s.labelHeight }));

    const { zpl } = pkg.zpl({ gtins: bodies, input: 'itf14', stock: kStock, printer, bearerStyle });
    const zplFile = path.join(folder, `${name}.zpl`);
    fs.writeFileSync(zplFile, zpl);
    const stock = pkg.labelStocks.find((entry) => entry.id === kStock);
    const rendered = await api.zplToBase64MultipleAsync(zpl, stock.widthMm, stock.lengthMm, Math.round(dpi / 25.4));
    const renders = rendered.map((png, i) => {
        const file = path.join(folder, `${name}-zpl-${i + 1}.png`);
        fs.writeFileSync(file, Buffer.from(png, 'base64'));
        return file;
    });
    cases.push({ name, dpi, barReductionDots, bearerStyle, sheetFile, labels, zplFile, stock: kStock, renders });
}
// The exact geometry (no printer), from the third label position on, over two sheets: what
// itfcode --pdf must draw the same.
const exact = await pkg.labelSheet({ gtins: bodies, input: 'itf14', sheet: kSheet, firstLabel: 3 });
const exactFile = path.join(folder, 'exact.pdf');
fs.writeFileSync(exactFile, exact.pdf);
fs.writeFileSync(path.join(folder, 'cases.json'), JSON.stringify({ cases, sheet: kSheet, exact: { sheetFile: exactFile, firstLabel: 3, sheets: exact.sheets, gtins: exact.labels.map((l) => l.gtin14) } }, null, 1));
