// The encoder, itfcode's line checks and the symbol layout, from the WebAssembly module compiled
// from core/ (web/wasm/itf_wasm.cpp). Nothing here encodes: these functions
// move texts into the module and its results out.
import { checkText, optionsObject, quoted, textProblem } from './checks.js';
import createItfModule from './itf_wasm.mjs';

const wasm = await createItfModule();
/** The module itself, for the package's own printing code (src/printer.js); not exported by index.js. */
export const itfModule = wasm;
const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder();

// The modes of itfcode: the digits as given, --check, --itf14, --gtin.
const kModes = { plain: 0, check: 1, itf14: 2, gtin: 3 };
const kStatus = ['blank', 'encoded', 'refused'];

/** A text the encoder refused: `reason` and `column` (from 1; 0 for the whole text) as itfcode gives them. */
export class RefusedError extends Error {
    constructor(reason, column) {
        super(column > 0 ? `column ${column}: ${reason}` : reason);
        this.name = 'RefusedError';
        this.reason = reason;
        this.column = column;
    }
}

// The module's input buffer: where it is and how many bytes it holds. It only grows, so that
// most texts are written straight into it.
let inputAt = 0;
let inputRoom = 0;

function inputOf(bytes) {
    if (bytes > inputRoom) {
        inputRoom = Math.max(bytes, 2 * inputRoom, 256);
        inputAt = wasm._itf_input(inputRoom);
    }
    return inputAt;
}

// Copies `text` into the module's input as UTF-8 and returns its length in bytes. ASCII, as a
// list of digits is, goes a character at a time; any other text through encodeInto, with room
// for three bytes a UTF-16 unit (a lone surrogate becomes U+FFFD, as TextEncoder has it).
function writeInput(text) {
    if (typeof text !== 'string') throw new TypeError(`expected a string, got ${typeof text}`);
    const length = text.length;
    const at = inputOf(length);
    const heap = wasm.HEAPU8;
    for (let i = 0; i < length; ++i) {
        const c = text.charCodeAt(i);
        if (c >= 0x80) {
            const room = inputOf(3 * length);
            return utf8Encoder.encodeInto(text, wasm.HEAPU8.subarray(room, room + 3 * length)).written;
        }
        heap[at + i] = c;
    }
    return length;
}

function cString(at) {
    const heap = wasm.HEAPU8;
    const end = heap.indexOf(0, at);
    return utf8Decoder.decode(heap.subarray(at, end));
}

// The code string's bytes are its characters U+0000..U+00FF: a short one a character at a time,
// a long one in slices.
function latin1(at, length) {
    const heap = wasm.HEAPU8;
    let text = '';
    if (length <= 64) {
        for (let i = at; i < at + length; ++i) text += String.fromCharCode(heap[i]);
        return text;
    }
    for (let i = 0; i < length; i += 4096) text += String.fromCharCode(...heap.subarray(at + i, at + Math.min(length, i + 4096)));
    return text;
}

function refusal() {
    return new RefusedError(cString(wasm._itf_reason()), wasm._itf_column());
}

// The indicator for the module: none is -1; anything but a whole number is the caller's error,
// and a whole number outside 0-8 is refused by the line check, as itfcode does.
function indicatorOf(indicator) {
    if (indicator === undefined || indicator === null) return -1;
    if (!Number.isInteger(indicator) || indicator < 0 || indicator > 0x7fffffff) throw new RangeError(`the indicator is a digit 0-8, not ${quoted(indicator)}`);
    return indicator;
}

// The mode and indicator of `mode` and `indicator` as itfcode's options: an unknown mode, or an
// indicator outside mode 'gtin', is the caller's error, as --indicator without --gtin is.
function rulesOf(mode, indicator) {
    if (typeof mode !== 'string' || !Object.hasOwn(kModes, mode)) throw new RangeError(`unknown mode ${quoted(mode)}: 'plain', 'check', 'itf14' or 'gtin'`);
    if (indicator !== undefined && indicator !== null && mode !== 'gtin') {
        throw new RangeError(`indicator is for mode 'gtin': it puts a GTIN-8, -12 or -13 into a GTIN-14 (mode is '${mode}')`);
    }
    return [kModes[mode], indicatorOf(indicator)];
}

// The options of encode() and elements(): `check` (a boolean, the same as mode 'check'), or
// `mode`, and `indicator` for mode 'gtin'. Options that contradict each other are refused as
// itfcode refuses --check with --itf14 or --gtin.
function rulesOfOptions(options) {
    if (options === null || typeof options !== 'object') throw new TypeError(`options: an object, not ${quoted(options)}`);
    const { check, mode, indicator } = options;
    if (check !== undefined && typeof check !== 'boolean') throw new TypeError(`check: true or false, not ${quoted(check)}`);
    if (mode === undefined) return rulesOf(check ? 'check' : 'plain', indicator);
    if (typeof mode !== 'string' || !Object.hasOwn(kModes, mode)) return rulesOf(mode, indicator);
    if (check === true && mode !== 'check') {
        const why = mode === 'gtin' ? 'a GTIN has its own check digit' : mode === 'itf14' ? "'itf14' computes the check digit" : "'plain' takes the digits as given";
        throw new RangeError(`check and mode '${mode}' do not go together: ${why}`);
    }
    if (check === false && mode === 'check') throw new RangeError("check: false and mode 'check' do not go together");
    return rulesOf(mode, indicator);
}

/**
 * Checks one text as itfcode checks a line and encodes it, without throwing: the result says
 * whether it was blank, encoded (code, digits: those encoded, check digit included) or refused
 * (reason, column). `mode` is 'plain', 'check', 'itf14' or 'gtin' (with `indicator` 0-8 or none).
 */
export function encodeLine(text, mode = 'plain', indicator = undefined) {
    const [modeNumber, indicatorNumber] = rulesOf(mode, indicator);
    const problem = textProblem(text, mode === 'gtin' ? 'gtin' : 'digits');
    if (problem !== null) return { status: 'refused', reason: problem.reason, column: 0 };
    const status = kStatus[wasm._itf_encode_line(writeInput(text), modeNumber, indicatorNumber)];
    if (status === 'encoded') {
        return {
            status,
            code: latin1(wasm._itf_code(), wasm._itf_code_length()),
            digits: cString(wasm._itf_digits()),
        };
    }
    if (status === 'refused') {
        return { status, reason: cString(wasm._itf_reason()), column: wasm._itf_column() };
    }
    return { status };
}

/** The code string of `digits` checked as `options` say (see rulesOfOptions); '' for ''. */
export function encode(digits, options = {}) {
    const [mode, indicator] = rulesOfOptions(options);
    checkText(digits, mode === kModes.gtin ? 'gtin' : 'digits');
    const status = wasm._itf_encode_line(writeInput(digits), mode, indicator);
    if (status === 2) throw refusal();
    return status === 1 ? latin1(wasm._itf_code(), wasm._itf_code_length()) : '';
}

/**
 * The code strings of a list of texts, checked as `options` say (see encode): one entry for each
 * text, in order, the code string ('' for a blank text) or, for a text the encoder refused, its
 * RefusedError (not thrown, so that the other texts keep theirs).
 */
export function encodeMany(texts, options = {}) {
    if (texts === null || typeof texts !== 'object' || typeof texts[Symbol.iterator] !== 'function') {
        throw new TypeError(`texts: an array or other iterable of strings, not ${quoted(texts)}`);
    }
    const [mode, indicator] = rulesOfOptions(options);
    const codes = [];
    const words = mode === kModes.gtin ? 'gtin' : 'digits';
    for (const text of texts) {
        // A text that is no string, or too long, is refused in its place as the encoder's are.
        const problem = textProblem(text, words);
        if (problem !== null) {
            codes.push(new RefusedError(problem.reason, 0));
            continue;
        }
        const status = wasm._itf_encode_line(writeInput(text), mode, indicator);
        codes.push(status === 1 ? latin1(wasm._itf_code(), wasm._itf_code_length()) : status === 2 ? refusal() : '');
    }
    return codes;
}

/** The modulo-10 check digit of `digits` (weight 3 on the rightmost digit), as a one-digit string. */
export function checkDigit(digits) {
    checkText(digits, 'digits');
    const digit = wasm._itf_check_digit(writeInput(digits));
    if (digit === 0) throw refusal();
    return String.fromCharCode(digit);
}

/**
 * Whether `digits` are 13 digits ending in the GTIN-13 check digit of the twelve before: a GTIN-13,
 * which the 13-digit modes ('itf14', 'check') would take as digits without their check digit
 * (one 13-digit body in ten ends so by chance too). itfcode says so in a note.
 */
export function looksLikeGtin13(digits) {
    // Only 13 characters can: a longer text never goes into the module.
    return typeof digits === 'string' && digits.length === 13 && wasm._itf_looks_like_gtin13(writeInput(digits)) === 1;
}

/** The widths of the bars and spaces of the symbol of `digits` in modules, bar first, start to stop. */
export function elements(digits, options = {}) {
    const [mode, indicator] = rulesOfOptions(options);
    checkText(digits, mode === kModes.gtin ? 'gtin' : 'digits');
    const status = wasm._itf_elements(writeInput(digits), mode, indicator);
    if (status === 2) throw refusal();
    const at = wasm._itf_elements_data();
    const count = wasm._itf_elements_count();
    const heap = wasm.HEAPU8;
    const widths = new Array(count);
    for (let i = 0; i < count; ++i) widths[i] = heap[at + i];
    return widths;
}

function numbers(count) {
    const at = wasm._itf_numbers() / Float64Array.BYTES_PER_ELEMENT;
    return wasm.HEAPF64.subarray(at, at + count);
}

function rects(values, from, count) {
    const out = [];
    for (let i = 0; i < count; ++i, from += 4) {
        out.push({ x: values[from], y: values[from + 1], width: values[from + 2], height: values[from + 3] });
    }
    return out;
}

/**
 * The geometry of the symbol of `digits` (an even number, check digit included), in modules from
 * the top left corner, y downwards: bars, bearers and the clear text's digits. By default an
 * ITF-14 as GS1 asks it at `moduleMm` (frame, quiet zones, bar height, text); with `itf14: false`
 * a plain symbol, with `bearer` and `text` as asked.
 */
export function layOutSymbol(digits, options = {}) {
    const { moduleMm = 0.495, itf14 = true, bearer = false, text = false } = optionsObject(options, 'the options');
    checkText(digits, 'digits');
    const encoded = encodeLine(digits, 'plain');
    if (encoded.status !== 'encoded') {
        throw encoded.status === 'refused' ? new RefusedError(encoded.reason, encoded.column) : new RefusedError('no digits', 0);
    }
    if (typeof moduleMm !== 'number' || !(moduleMm > 0) || !Number.isFinite(moduleMm)) throw new RangeError(`the module must be a length over 0 mm, not ${quoted(moduleMm)}`);
    const count = wasm._itf_lay_out(writeInput(digits), moduleMm, itf14 ? 1 : 0, bearer ? 1 : 0, text ? 1 : 0);
    if (count === 0) throw new RangeError(`no symbol can be drawn at a module of ${moduleMm} mm`);
    const v = numbers(count);
    const [module, width, height, digitScale, textTop, textHeight, barCount, bearerCount, digitCount] = v;
    let at = 9;
    const bars = rects(v, at, barCount);
    at += 4 * barCount;
    const bearers = rects(v, at, bearerCount);
    at += 4 * bearerCount;
    const textDigits = [];
    for (let i = 0; i < digitCount; ++i, at += 3) {
        textDigits.push({ digit: String(v[at]), x: v[at + 1], baseline: v[at + 2] });
    }
    return { moduleMm: module, width, height, bars, bearers, digits: textDigits, digitScale, textTop, textHeight };
}

const outlines = new Map();

/**
 * The OCR-B outline of a digit in font units, y upwards: commands `{ op: 'M'|'L'|'C'|'Z', points }`
 * (a cubic's two control points, then its end), filled with the nonzero rule.
 */
export function digitOutline(digit) {
    const key = typeof digit === 'number' || typeof digit === 'string' ? String(digit) : '';
    if (!/^[0-9]$/.test(key)) throw new RangeError(`not a digit 0-9: ${quoted(digit)}`);
    let outline = outlines.get(key);
    if (!outline) {
        const v = numbers(wasm._itf_digit_outline(Number(key)));
        outline = [];
        for (let at = 0; at < v.length; at += 7) {
            const op = 'MLCZ'[v[at]];
            const pointCount = op === 'C' ? 3 : op === 'Z' ? 0 : 1;
            const points = [];
            for (let p = 0; p < pointCount; ++p) points.push([v[at + 1 + 2 * p], v[at + 2 + 2 * p]]);
            outline.push({ op, points });
        }
        outlines.set(key, outline);
    }
    return outline;
}

/** The GTIN-14 of a GTIN, with `indicator` (0-8) before a GTIN-8, -12 or -13, as itfcode --gtin. */
export function gtin14(gtin, indicator) {
    checkText(gtin, 'gtin');
    const result = gtin14Line(gtin, indicator);
    if (result.status === 'refused') throw new RefusedError(result.reason, result.column);
    if (result.status === 'blank') throw new RefusedError('no digits', 0);
    return result.digits;
}

/** gtin14 without throwing, as encodeLine: blank, encoded (code, digits: the GTIN-14) or refused. */
export function gtin14Line(gtin, indicator) {
    return encodeLine(gtin, 'gtin', indicator);
}
