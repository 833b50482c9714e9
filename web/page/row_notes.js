// What the page does to the rows before they are checked, and what it notices in them: the spaces
// around a code trimmed (as itfcode --trim), and 13-digit codes that may be GTIN-13s.
import { checkDigit, gtin14, looksLikeGtin13 } from 'barlab-itf';

import { kTrimmed } from './choose_column.js';

/**
 * The rows with the spaces, tabs and no-break spaces around each code removed: `rows`, the count
 * of rows `trimmed`, and `leads`, the characters removed before the code of each such row (so
 * that a refusal names the character of the cell as typed).
 */
export function trimRows(rows) {
    const out = new Array(rows.length);
    const leads = new Map();
    let trimmed = 0;
    for (let i = 0; i < rows.length; ++i) {
        const { row, text } = rows[i];
        const bare = text.replace(kTrimmed, '');
        out[i] = bare === text ? rows[i] : { ...rows[i], text: bare };
        if (bare === text || bare === '') continue;
        trimmed += 1;
        const start = text.search(/[^ \t\u00a0\u202f]/);
        if (start > 0) leads.set(row, start);
    }
    return { rows: out, trimmed, leads };
}

/**
 * The rows of 13 digits whose last digit is the check digit of the 12 before it (the rule itfcode
 * uses for its note): GTIN-13s, maybe,
 * which the 13-digit mode takes as 13 digits without their check digit (one true body in ten
 * looks like one). `{ count, first: { row, text, itf14, gtin14 } }`: the first one, what this mode
 * makes of it and what the GTIN mode would.
 */
export function gtin13Lookalikes(rows) {
    let count = 0;
    let first = null;
    for (const { row, text } of rows) {
        if (!looksLikeGtin13(text)) continue;
        count += 1;
        if (first === null) first = { row, text, itf14: text + checkDigit(text), gtin14: gtin14(text) };
    }
    return { count, first };
}
