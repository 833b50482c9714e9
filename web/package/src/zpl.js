// ZPL for thermal label printers: one ^XA...^XZ label a code, drawn by the module's ZPL writer
// (core/image/zpl.cpp, as itfcode --zpl): the bars and the frame as ^GB boxes in whole printer
// dots, the clear text as a ^GF picture of the OCR-B digits, the symbol centred on the label.
import { itfModule as wasm } from './encoder.js';
import { kMaxLabels, optionsObject, quoted } from './checks.js';
import { checkRows, kModuleRangeMm } from './label_sheet.js';
import { bearerStyleOf, kPrinterDpis, printLayout, printerOf } from './printer.js';

const utf8Encoder = new TextEncoder();

// The most ZPL one call writes: the text is made in the module's memory (at most 2 GiB) and then
// becomes one JavaScript string (at most 2^29 - 24 characters in Node and Chromium). A label
// takes some 6 KB at 203 dpi and 53 KB at 600 dpi, mostly the clear text's pictures.
const kMaxZplBytes = 256 * 1024 * 1024;
const utf8Decoder = new TextDecoder();

function zplText(length) {
    const at = wasm._itf_zpl_text();
    return utf8Decoder.decode(wasm.HEAPU8.subarray(at, at + length));
}

/** The label stocks offered by name: `{ id, widthMm, lengthMm }`, the width across the print head. */
export const labelStocks = (() => {
    const stocks = [];
    for (let i = 0; wasm._itf_zpl_stock(i); ++i) {
        const at = wasm._itf_print_numbers() / Float64Array.BYTES_PER_ELEMENT;
        const [widthMm, lengthMm] = wasm.HEAPF64.subarray(at, at + 2);
        stocks.push(Object.freeze({ id: zplText(wasm._itf_zpl_text_length()), widthMm, lengthMm }));
    }
    return Object.freeze(stocks);
})();

function stockOf(stock) {
    if (typeof stock === 'string') {
        const found = labelStocks.find((s) => s.id === stock);
        if (!found) throw new RangeError(`stock: ${labelStocks.map((s) => s.id).join(', ')} or { widthMm, lengthMm }, not ${quoted(stock)}`);
        return found;
    }
    if (!stock || typeof stock !== 'object') throw new TypeError('stock: the id of a label stock or { widthMm, lengthMm }');
    for (const name of ['widthMm', 'lengthMm']) {
        const value = stock[name];
        if (!(typeof value === 'number' && Number.isFinite(value) && value > 0 && value <= 2000)) {
            throw new RangeError(`stock.${name}: a length over 0 mm, up to 2000 mm, not ${quoted(value)}`);
        }
    }
    return { id: 'custom', widthMm: stock.widthMm, lengthMm: stock.lengthMm };
}

/**
 * ZPL labels for a thermal printer of `printer.dpi` (203, 300 or 600), one for each accepted row
 * of `gtins` (checked as labelSheet checks them), on label `stock` (an id of labelStocks or
 * `{ widthMm, lengthMm }`). Returns `{ zpl, refused, labels, blank }`, zpl the text to send to the
 * printer as it is. Throws a RangeError for a setting that cannot be used, or a symbol larger
 * than the label.
 */
export function zpl(options) {
    const { gtins, stock = '4x6in', moduleMm = kModuleRangeMm.usual, gs1Limits = true, indicator, input = 'gtin', printer, bearerStyle } = optionsObject(options, 'zpl');
    const p = printerOf(printer);
    const bars = bearerStyleOf(bearerStyle) === 'bars' ? 1 : 0;
    if (p.dpi === 'any') throw new RangeError(`printer.dpi: ZPL is printed in the printer's dots, give its resolution: ${kPrinterDpis.join(', ')}`);
    if (typeof gs1Limits !== 'boolean') throw new TypeError(`gs1Limits: true or false, not ${quoted(gs1Limits)}`);
    const least = gs1Limits ? kModuleRangeMm.least : kModuleRangeMm.leastWithoutGs1Limits;
    if (!(typeof moduleMm === 'number' && moduleMm >= least && moduleMm <= kModuleRangeMm.most)) {
        throw new RangeError(`the module is ${least} to ${kModuleRangeMm.most} mm, not ${quoted(moduleMm)}`);
    }
    const s = stockOf(stock);
    printLayout('00000000000000', moduleMm, p, gs1Limits); // a reduction that leaves no bar throws here
    // Text lines are drawn in the PDF only: dropping them here would print labels without them.
    if (Array.isArray(gtins) && gtins.some((g) => g !== null && typeof g === 'object' && Array.isArray(g.lines) && g.lines.some((l) => l !== ''))) {
        throw new RangeError('text lines: ZPL labels carry no text lines; make a PDF with labelSheet, or leave out lines');
    }
    const { labels, refused, blank } = checkRows(gtins, { input, indicator });
    if (labels.length > kMaxLabels) throw new RangeError(`${labels.length} labels: one ZPL file holds at most ${kMaxLabels} (make it in parts)`);
    const write = (gtin14s) => {
        const digits = utf8Encoder.encode(gtin14s.join('\n'));
        wasm.HEAPU8.set(digits, wasm._itf_print_input(digits.length));
        const length = wasm._itf_zpl(digits.length, moduleMm, p.dpi, p.barReductionDots, gs1Limits ? 1 : 0, bars, s.widthMm, s.lengthMm);
        if (length < 0) throw new RangeError(zplText(wasm._itf_zpl_text_length()));
        return length;
    };
    // Every label of one setting is the same size but for its digits' pictures: one label gives
    // the size of them all, before memory is taken for them.
    if (labels.length > 1) {
        const perLabel = write([labels[0].gtin14]);
        const most = Math.floor(kMaxZplBytes / (perLabel * 1.05));
        if (labels.length > most) {
            throw new RangeError(`${labels.length} labels: at ${p.dpi} dpi one ZPL text holds at most ${most} ` +
                `(${Math.round(perLabel / 1024)} KiB a label, ${kMaxZplBytes / 1024 / 1024} MiB in all; make it in parts)`);
        }
    }
    const length = write(labels.map((l) => l.gtin14));
    return { zpl: zplText(length), refused, labels, blank };
}
