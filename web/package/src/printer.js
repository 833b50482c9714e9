// The printer a label goes to: its resolution, and the bar width reduction in its dots. With a
// resolution the symbol is laid on the printer's dot grid by the module (web/wasm/itf_wasm_print.cpp,
// the same boxes as itfcode's PNG and ZPL): the module a whole number of dots, every edge on a dot.
import { quoted } from './checks.js';
import { RefusedError, itfModule as wasm } from './encoder.js';

/** The resolutions offered, in dots an inch: thermal label printers (203, 300) and lasers (600). */
export const kPrinterDpis = Object.freeze([203, 300, 600]);

const utf8Encoder = new TextEncoder();

function writeInput(text) {
    const bytes = utf8Encoder.encode(text);
    wasm.HEAPU8.set(bytes, wasm._itf_print_input(bytes.length));
    return bytes.length;
}

/**
 * The printer setting checked: `{ dpi, barReductionDots }`, dpi one of kPrinterDpis or 'any'
 * (the exact geometry, for a printer not known), the reduction a whole number of dots (none
 * without a resolution). A TypeError or RangeError names what is wrong.
 */
export function printerOf(printer) {
    if (printer === undefined || printer === null) return { dpi: 'any', barReductionDots: 0 };
    if (typeof printer !== 'object') throw new TypeError(`printer: an object { dpi, barReductionDots }, not ${quoted(printer)}`);
    const { dpi = 'any', barReductionDots = 0 } = printer;
    if (dpi !== 'any' && !kPrinterDpis.includes(dpi)) throw new RangeError(`printer.dpi: ${kPrinterDpis.join(', ')} or 'any', not ${quoted(dpi)}`);
    if (!Number.isInteger(barReductionDots) || barReductionDots < 0) {
        throw new RangeError(`printer.barReductionDots: a whole number of dots from 0, not ${quoted(barReductionDots)}`);
    }
    if (dpi === 'any' && barReductionDots > 0) throw new RangeError("printer.barReductionDots counts the printer's dots: give its dpi too");
    return { dpi, barReductionDots };
}

/**
 * The ITF-14 of `digits` (14, check digit included) as `printer` (checked, with a dpi) prints
 * it: `{ dpi, dotsPerModule, moduleMm, width, height, bars, bearers, digits, digitScale }`, the
 * sizes and boxes `{ left, top, right, bottom }` in dots (right and bottom excluded), the
 * clear text's digits `{ digit, x, baseline }` in modules as layOutSymbol gives them. The module
 * is `moduleMm` in whole dots, raised to GS1's minimum where `gs1Limits`.
 */
export function printLayout(digits, moduleMm, printer, gs1Limits = true, bearerStyle = 'frame') {
    const { dpi, barReductionDots } = printer;
    const count = wasm._itf_print_layout(writeInput(digits), moduleMm, dpi, barReductionDots, gs1Limits ? 1 : 0, bearerStyle === 'bars' ? 1 : 0);
    if (count === 0) {
        if (!/^(?:\d\d)+$/.test(digits)) throw new RefusedError('an even number of digits 0-9 is needed', 0);
        throw new RangeError(`a bar width reduction of ${barReductionDots} dots leaves no bar at a module of ${moduleMm} mm at ${dpi} dpi`);
    }
    const at = wasm._itf_print_numbers() / Float64Array.BYTES_PER_ELEMENT;
    const v = wasm.HEAPF64.subarray(at, at + count);
    const [dotsPerModule, width, height, digitScale, barCount, bearerCount, digitCount] = v;
    let i = 7;
    const boxes = (n) => {
        const out = [];
        for (let k = 0; k < n; ++k, i += 4) out.push({ left: v[i], top: v[i + 1], right: v[i + 2], bottom: v[i + 3] });
        return out;
    };
    const bars = boxes(barCount);
    const bearers = boxes(bearerCount);
    const textDigits = [];
    for (let k = 0; k < digitCount; ++k, i += 3) textDigits.push({ digit: v[i], x: v[i + 1], baseline: v[i + 2] });
    return { dpi, dotsPerModule, moduleMm: (dotsPerModule * 25.4) / dpi, width, height, bars, bearers, digits: textDigits, digitScale };
}

/**
 * The bearer style checked: 'frame' (the default, as GS1 asks for printing plates) or 'bars', the
 * top and bottom bearer bars only, which GS1 allows on labels.
 */
export function bearerStyleOf(bearerStyle = 'frame') {
    if (bearerStyle !== 'frame' && bearerStyle !== 'bars') throw new RangeError(`bearerStyle: 'frame' or 'bars', not ${quoted(bearerStyle)}`);
    return bearerStyle;
}

/** `mm` as whole dots at `dpi`, the nearest. */
export const dotsOf = (mm, dpi) => Math.round((mm * dpi) / 25.4);
