// What every function checks before a value goes into the module or into a message: a code is a
// string (a number has lost its leading zeros, a large one its last digits too, so none is ever
// turned back into text), no longer than itfcode takes a line, and a bad value is quoted by a
// short prefix, never whole.

/** The longest text taken, in characters: itfcode's longest line (1,000,000 bytes). */
export const kMaxTextLength = 1_000_000;
/** The most rows checkRows and labelSheet take. */
export const kMaxRows = 1_000_000;
/**
 * The most labels in one PDF: 50,000 labels take about 1.5 GB of memory while the PDF is made
 * (100,000 took 2.9 GB in Node 20, and 300,000 ran out of its 4 GB heap).
 */
export const kMaxLabels = 50_000;

// The workbooks' words for a cell that holds a number, a date or a true/false.
const kNotText = {
    gtin: 'Not text: type the GTIN as text (the column is formatted as text; a number loses its leading zeros)',
    digits: 'Not text: type the digits as text (the column is formatted as text; a number loses its leading zeros)',
};

// What a value is, in a few words, without converting it (a Symbol cannot be, a Proxy may throw).
function kindOf(value) {
    if (value === null) return 'null';
    if (Array.isArray(value)) return 'an array';
    const type = typeof value;
    return type === 'object' ? 'an object' : type === 'undefined' ? 'undefined' : `a ${type}`;
}

const kQuoteRoom = 40;

/** A value as a message shows it: a string in quotes, at most its first 40 characters and its length; a number as written; anything else by its kind. */
export function quoted(value) {
    if (typeof value === 'string') {
        if (value.length <= kQuoteRoom) return JSON.stringify(value);
        return `${JSON.stringify(value.slice(0, kQuoteRoom))}… (${value.length} characters)`;
    }
    if (typeof value === 'number' || typeof value === 'boolean') return String(value);
    if (typeof value === 'bigint') {
        const text = value.toString();
        return text.length <= kQuoteRoom ? `${text}n` : `${text.slice(0, kQuoteRoom)}…n`;
    }
    return kindOf(value);
}

/**
 * Why `text` cannot be checked as a code, or null: it is no string (`words` 'gtin' or 'digits'
 * pick the workbook's sentence), or it is longer than kMaxTextLength.
 */
export function textProblem(text, words) {
    if (typeof text !== 'string') return { kind: 'type', reason: kNotText[words], given: kindOf(text) };
    if (text.length > kMaxTextLength) {
        return { kind: 'length', reason: `${text.length} characters: a text has at most ${kMaxTextLength}` };
    }
    return null;
}

/** Throws the error of textProblem for the functions that throw: a TypeError or a RangeError. */
export function checkText(text, words) {
    const problem = textProblem(text, words);
    if (problem === null) return;
    if (problem.kind === 'type') throw new TypeError(`${problem.reason}; given ${problem.given}`);
    throw new RangeError(problem.reason);
}

/** `options` when it is an object: destructuring null or a number would throw an error of the language's own. */
export function optionsObject(options, what) {
    if (options === null || typeof options !== 'object') throw new TypeError(`${what}: an object of options, not ${quoted(options)}`);
    return options;
}
