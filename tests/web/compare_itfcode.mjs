// The WebAssembly encoder against itfcode: the same random texts, 100,000 in each mode, through
// the package's encodeLine, through encodeMany (the whole list at once) and through one run of
// itfcode (the digits as given, --check,
// --itf14, --gtin with and without an indicator); every code string, refusal reason
// and column must be the same.
// Usage: node compare_itfcode.mjs ITFCODE PACKAGE_INDEX [COUNT]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [itfcode, packageIndex, countArg] = process.argv.slice(2);
const count = Number(countArg ?? 100000);
const itf = await import(pathToFileURL(packageIndex).href);

// A small seeded generator (mulberry32), so that a failure can be run again.
function random(seed) {
    let a = seed >>> 0;
    return () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

// Characters that are no digit, of every kind itfcode names differently: printable ASCII,
// controls (C0, DEL, C1), Latin-1 and other planes. No line end: a text is one line.
const kOthers = ['a', 'Z', ' ', '-', '+', '.', "'", '"', '\t', '\u0000', '\u001f', '\u007f', '\u0085', '\u00a0', 'é', '\u00ff', '€', '\u0660', '\ufeff', '😀', '\u{10ffff}'];

function digitsOf(next, length) {
    let s = '';
    for (let i = 0; i < length; ++i) s += String.fromCharCode(48 + Math.floor(next() * 10));
    return s;
}

// Lengths around the ones each mode takes, a few long ones; one text in six has a character
// that is no digit somewhere; in ITF-14 mode half of the 14-digit texts have a right check digit.
function makeTexts(mode, seed) {
    const next = random(seed);
    const texts = [];
    for (let i = 0; i < count; ++i) {
        const r = next();
        const around = mode === 'itf14' ? 11 + Math.floor(next() * 5) : mode.startsWith('gtin') ? [7, 8, 9, 11, 12, 13, 14, 15][Math.floor(next() * 8)] : 1 + Math.floor(next() * 24);
        const length = r < 0.02 ? 0 : r < 0.05 ? 30 + Math.floor(next() * 200) : around;
        let text = digitsOf(next, length);
        const checked = mode === 'itf14' ? [14] : mode.startsWith('gtin') ? [8, 12, 13, 14] : [];
        if (checked.includes(length) && next() < 0.5) text = text.slice(0, -1) + itf.checkDigit(text.slice(0, -1));
        if (next() < 1 / 6) {
            const at = Math.floor(next() * (text.length + 1));
            const other = kOthers[Math.floor(next() * kOthers.length)];
            text = text.slice(0, at) + other + text.slice(at + (next() < 0.5 ? 1 : 0));
        }
        texts.push(text);
    }
    return texts;
}

const kModes = {
    plain: { options: [], mode: 'plain' },
    check: { options: ['--check'], mode: 'check' },
    itf14: { options: ['--itf14'], mode: 'itf14' },
    gtin: { options: ['--gtin'], mode: 'gtin' },
    'gtin --indicator 5': { options: ['--gtin', '--indicator', '5'], mode: 'gtin', indicator: 5 },
};
const dir = mkdtempSync(join(tmpdir(), 'itf-compare-'));
let failed = 0;
let passed = 0;
try {
    for (const [name, { options, mode, indicator }] of Object.entries(kModes)) {
        const texts = makeTexts(mode, 0x17f + name.length);
        const input = join(dir, `${mode}${indicator ?? ''}.txt`);
        writeFileSync(input, texts.join('\n') + '\n');
        const run = spawnSync(itfcode, [...options, '--input', input], { encoding: 'utf8', maxBuffer: 1 << 28 });
        if (run.error) throw run.error;
        const lines = run.stdout.split('\n');
        const refusals = new Map();
        const messages = run.stderr.split('\n').filter(Boolean);
        // --check and --itf14 end with a note on the 13-digit texts that may be GTIN-13s: its count
        // and first line must be those the package's looksLikeGtin13 finds among the encoded ones.
        const noteAt = messages.findIndex((m) => m.includes("end in a GTIN-13's check digit") || m.includes("ends in a GTIN-13's check digit"));
        const note = noteAt >= 0 ? messages.splice(noteAt, 1)[0] : null;
        const likely = texts.map((t, i) => [t, i + 1]).filter(([t]) => itf.encodeLine(t, mode, indicator).status === 'encoded' && itf.looksLikeGtin13(t));
        if (mode === 'check' || mode === 'itf14') {
            const [first, line] = likely[0] ?? [];
            const more = likely.length - 1;
            const want = likely.length === 0 ? null : `itfcode: ${input}:${line}: ${first}${more > 0 ? ` and ${more} more input${more > 1 ? 's' : ''} of 13 digits end` : ' ends'} in a GTIN-13's check digit`;
            if (want === null ? note !== null : !note?.startsWith(want)) throw new Error(`${name}: the note on GTIN-13s is ${JSON.stringify(note)}, expected it to begin ${JSON.stringify(want)}`);
            if (likely.length < 100) throw new Error(`${name}: only ${likely.length} texts that may be GTIN-13s`);
        } else if (note !== null) {
            throw new Error(`${name}: a note on GTIN-13s in mode ${name}: ${note}`);
        }
        for (const message of messages) {
            // "itfcode: FILE:LINE[:COLUMN]: reason", as compilers and coreutils say where.
            const at = `itfcode: ${input}:`;
            const m = message.startsWith(at) ? /^(\d+)(?::(\d+))?: (.*)$/.exec(message.slice(at.length)) : null;
            if (!m) throw new Error(`${name}: itfcode said "${message}"`);
            refusals.set(Number(m[1]), { column: Number(m[2] ?? 0), reason: m[3] });
        }
        const mismatches = [];
        const many = itf.encodeMany(texts, { mode, indicator });
        texts.forEach((text, i) => {
            const js = itf.encodeLine(text, mode, indicator);
            const inList = many[i];
            const sameInList = inList instanceof itf.RefusedError ? js.status === 'refused' && inList.reason === js.reason && inList.column === js.column : js.status === 'encoded' ? inList === js.code : js.status === 'blank' && inList === '';
            if (!sameInList) mismatches.push({ line: i + 1, text: JSON.stringify(text), encodeMany: String(inList), encodeLine: js });
            const c = refusals.get(i + 1);
            const cli = c ? { status: 'refused', ...c } : lines[i] === '' ? { status: 'blank' } : { status: 'encoded', code: lines[i] };
            const same = js.status === cli.status && (js.status !== 'encoded' || js.code === cli.code) && (js.status !== 'refused' || (js.reason === cli.reason && js.column === cli.column));
            if (!same) mismatches.push({ line: i + 1, text: JSON.stringify(text), wasm: js, itfcode: cli });
        });
        const refused = refusals.size;
        if (run.status !== (refused > 0 ? 1 : 0)) mismatches.push({ exitStatus: run.status, refused });
        if (many.length !== texts.length) mismatches.push({ encodeMany: many.length, texts: texts.length });
        const kinds = new Set(texts.map((t, i) => (refusals.has(i + 1) ? 'refused' : t === '' ? 'blank' : 'encoded')));
        if (kinds.size !== 3) mismatches.push({ problem: `the texts of mode ${name} do not cover blank, encoded and refused`, kinds: [...kinds] });
        if (mismatches.length > 0) {
            failed += 1;
            console.log(`FAIL ${name}: ${mismatches.length} of ${texts.length} texts differ; the first:`);
            for (const m of mismatches.slice(0, 5)) console.log(JSON.stringify(m));
        } else {
            passed += 1;
            console.log(`ok ${name}: ${texts.length} texts alike (${refused} refused, with the same reason and column)`);
        }
    }
} finally {
    rmSync(dir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
