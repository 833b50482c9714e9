// The package's functions beyond what the comparison with itfcode covers: the errors they throw,
// the elements and layout against the symbology, the label sheet's rows, positions and checks.
// Run with node --test; CODBAR_PACKAGE_INDEX names the assembled package's index.js.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { pathToFileURL } from 'node:url';

const itf = await import(pathToFileURL(process.env.CODBAR_PACKAGE_INDEX).href);

describe('encode, checkDigit, gtin14', () => {
    it('give the code string, the check digit and the GTIN-14', () => {
        assert.equal(itf.encode('1234567', { check: true }), 'É-CYgÊ');
        assert.equal(itf.encode(''), '');
        assert.equal(itf.checkDigit('1234567'), '0');
        assert.equal(itf.checkDigit('0001234567890'), '5');
        assert.equal(itf.gtin14('4006381333931'), '04006381333931');
        assert.equal(itf.gtin14('4006381333931', 1), '14006381333938');
        assert.equal(itf.gtin14('96385074'), '00000096385074');
    });

    const refusals = [
        ['encode odd count', () => itf.encode('123'), 0, /^3 digits, an odd number/],
        ['encode a letter', () => itf.encode('12a4'), 3, /^'a' is not a digit 0-9$/],
        ['encode non-ASCII', () => itf.encode('12é4'), 3, /^'é' \(U\+00E9\) is not a digit 0-9$/],
        ['checkDigit empty', () => itf.checkDigit(''), 0, /^no digits$/],
        ['checkDigit a control', () => itf.checkDigit('1\t2'), 2, /^U\+0009 \(control\) is not a digit 0-9$/],
        ['gtin14 wrong check digit', () => itf.gtin14('4006381333932'), 13, /check digit '2' of the GTIN-13 is wrong, expected '1'/],
        ['gtin14 indicator on a GTIN-14', () => itf.gtin14('14006381333938', 2), 0, /GTIN-14/],
        ['gtin14 indicator 9', () => itf.gtin14('4006381333931', 9), 0, /the indicator is a digit 0-8, not 9/],
        ['gtin14 empty', () => itf.gtin14(''), 0, /^no digits$/],
        ['elements odd count', () => itf.elements('1'), 0, /^1 digit, an odd number/],
    ];
    for (const [name, call, column, reason] of refusals) {
        it(`throws a RefusedError: ${name}`, () => {
            assert.throws(call, (e) => {
                assert.ok(e instanceof itf.RefusedError && e instanceof Error);
                assert.equal(e.column, column);
                assert.match(e.reason, reason);
                assert.equal(e.message, column > 0 ? `column ${column}: ${e.reason}` : e.reason);
                return true;
            });
        });
    }

    it('encodeMany gives each text its code string, a blank its empty string, a refused text its error', () => {
        // Texts longer than any before them, in ASCII and not, as the input grows.
        const texts = ['1234567', '', '12a4', 'é', '12'.repeat(600) + '1', '1'.repeat(2999) + 'é'];
        const codes = itf.encodeMany(new Set(texts), { check: true });
        assert.equal(codes.length, texts.length);
        assert.equal(codes[0], 'É-CYgÊ');
        assert.equal(codes[1], '');
        assert.ok(codes[2] instanceof itf.RefusedError);
        assert.equal(codes[2].column, 3);
        assert.match(codes[3].reason, /^'é' \(U\+00E9\) is not a digit 0-9$/);
        assert.equal(codes[4], itf.encode(texts[4], { check: true }));
        assert.equal(codes[4].length, 2 + 601);
        assert.equal(codes[5].column, 3000);
        assert.deepEqual(itf.encodeMany([]), []);
        assert.throws(() => itf.encodeMany('1234'), TypeError);
        assert.throws(() => itf.encodeMany(null), TypeError);
        // A text that is no string is refused in its place, as a refused text is.
        assert.equal(itf.encodeMany(['12', 12])[1].column, 0);
        assert.throws(() => itf.encodeMany(['12'], { mode: 'ean' }), RangeError);
    });

    it('refuses what is no string or no indicator with a TypeError or RangeError', () => {
        assert.throws(() => itf.encode(1234), TypeError);
        assert.throws(() => itf.gtin14('4006381333931', 1.5), RangeError);
        assert.throws(() => itf.encode('12', { mode: 'ean' }), RangeError);
    });
});

// The symbology's table, written out here to read the bars back: each digit's five elements,
// N narrow (1) and W wide (3); the start is four narrow elements, the stop wide, narrow, narrow.
const kPatterns = ['NNWWN', 'WNNNW', 'NWNNW', 'WWNNN', 'NNWNW', 'WNWNN', 'NWWNN', 'NNNWW', 'WNNWN', 'NWNWN'];

function digitsOfElements(widths) {
    const text = widths.map((w) => (w === 1 ? 'N' : w === 3 ? 'W' : '?')).join('');
    assert.equal(text.slice(0, 4), 'NNNN', 'start');
    assert.equal(text.slice(-3), 'WNN', 'stop');
    const body = text.slice(4, -3);
    assert.equal(body.length % 10, 0);
    let digits = '';
    for (let i = 0; i < body.length; i += 10) {
        const bars = [0, 2, 4, 6, 8].map((k) => body[i + k]).join('');
        const spaces = [1, 3, 5, 7, 9].map((k) => body[i + k]).join('');
        for (const pattern of [bars, spaces]) {
            const digit = kPatterns.indexOf(pattern);
            assert.ok(digit >= 0, `no digit has the elements ${pattern}`);
            digits += digit;
        }
    }
    return digits;
}

// One table of options for every function that takes them: encode and elements take the
// options object, encodeLine its mode and indicator (rows without `check`). `digits` is what is
// encoded, check digit included; `error` the class and message of what is thrown.
const kOptionCases = [
    ['no options', '12', {}, { digits: '12' }],
    ['check: true', '1234567', { check: true }, { digits: '12345670' }],
    ["mode 'check'", '1234567', { mode: 'check' }, { digits: '12345670' }],
    ["mode 'check' with check: true", '1234567', { mode: 'check', check: true }, { digits: '12345670' }],
    ['check: false', '1234', { check: false }, { digits: '1234' }],
    ["mode 'itf14'", '0001234567890', { mode: 'itf14' }, { digits: '00012345678905' }],
    ["mode 'gtin'", '4006381333931', { mode: 'gtin' }, { digits: '04006381333931' }],
    ["mode 'gtin', indicator 1", '4006381333931', { mode: 'gtin', indicator: 1 }, { digits: '14006381333938' }],
    ["mode 'gtin', indicator 8, GTIN-8", '96385074', { mode: 'gtin', indicator: 8 }, { digits: '80000096385070' }],
    ["mode 'gtin', check: false", '4006381333931', { mode: 'gtin', check: false }, { digits: '04006381333931' }],
    ["mode 'gtin', indicator null", '4006381333931', { mode: 'gtin', indicator: null }, { digits: '04006381333931' }],
    ["check: 'gtin'", '1234567', { check: 'gtin' }, { error: [TypeError, /^check: true or false, not "gtin"$/] }],
    ['check: 1', '1234567', { check: 1 }, { error: [TypeError, /^check: true or false, not 1$/] }],
    ["mode 'gtin', check: true", '4006381333931', { mode: 'gtin', check: true }, { error: [RangeError, /^check and mode 'gtin' do not go together: a GTIN has its own check digit$/] }],
    ["mode 'itf14', check: true", '0001234567890', { mode: 'itf14', check: true }, { error: [RangeError, /^check and mode 'itf14' do not go together/] }],
    ["mode 'plain', check: true", '1234', { mode: 'plain', check: true }, { error: [RangeError, /^check and mode 'plain' do not go together/] }],
    ["mode 'check', check: false", '1234567', { mode: 'check', check: false }, { error: [RangeError, /^check: false and mode 'check' do not go together$/] }],
    ["mode 'itf14', indicator 3", '0001234567890', { mode: 'itf14', indicator: 3 }, { error: [RangeError, /^indicator is for mode 'gtin'.*\(mode is 'itf14'\)$/] }],
    ['indicator 3 without a mode', '12', { indicator: 3 }, { error: [RangeError, /^indicator is for mode 'gtin'/] }],
    ['check: true, indicator 3', '1234567', { check: true, indicator: 3 }, { error: [RangeError, /^indicator is for mode 'gtin'.*\(mode is 'check'\)$/] }],
    ["mode 'gtin', indicator 1.5", '4006381333931', { mode: 'gtin', indicator: 1.5 }, { error: [RangeError, /^the indicator is a digit 0-8, not 1.5$/] }],
    ["mode 'ean'", '12', { mode: 'ean' }, { error: [RangeError, /^unknown mode "ean"/] }],
    ["mode 'toString'", '12', { mode: 'toString' }, { error: [RangeError, /^unknown mode "toString"/] }],
];

describe('the options of encode, elements and encodeLine', () => {
    const calls = [
        ['encode', (text, options) => itf.encode(text, options)],
        ['elements', (text, options) => itf.elements(text, options)],
        ['encodeLine', (text, options) => itf.encodeLine(text, options.mode ?? 'plain', options.indicator), (options) => !('check' in options)],
    ];
    for (const [name, text, options, expected] of kOptionCases) {
        it(name, () => {
            for (const [fn, call, applies = () => true] of calls) {
                if (!applies(options)) continue;
                if (expected.error) {
                    assert.throws(() => call(text, options), (e) => e instanceof expected.error[0] && expected.error[1].test(e.message), `${fn}`);
                    continue;
                }
                const result = call(text, options);
                if (fn === 'elements') assert.equal(digitsOfElements(result), expected.digits, fn);
                if (fn === 'encodeLine') assert.equal(result.digits, expected.digits, fn);
                if (fn === 'encode') assert.equal(result, itf.encodeLine(expected.digits).code, fn);
            }
        });
    }

    it('refuses options that are no object', () => {
        for (const options of [null, 'gtin', 3]) {
            assert.throws(() => itf.encode('12', options), TypeError);
            assert.throws(() => itf.elements('12', options), TypeError);
        }
    });

    it('draw with elements() the digits that encode() encodes, in every mode, for random texts', () => {
        let seed = 19;
        const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
        const digits = (n) => Array.from({ length: n }, () => Math.floor(next() * 10)).join('');
        const modes = [
            ['plain', () => digits(2 * (1 + Math.floor(next() * 12))), {}],
            ['check', () => digits(1 + 2 * Math.floor(next() * 12)), {}],
            ['itf14', () => digits(13), {}],
            ['gtin', () => { const body = digits([7, 11, 12][Math.floor(next() * 3)]); return body + itf.checkDigit(body); }, { indicator: true }],
        ];
        let drawn = 0;
        for (const [mode, make, { indicator: withIndicator }] of modes) {
            for (let i = 0; i < 200; ++i) {
                const text = make();
                const options = { mode };
                if (withIndicator && i % 2 === 0) options.indicator = Math.floor(next() * 9);
                const line = itf.encodeLine(text, mode, options.indicator);
                assert.equal(line.status, 'encoded', `${mode} ${text}`);
                assert.equal(itf.encode(text, options), line.code, `${mode} ${text}`);
                assert.equal(digitsOfElements(itf.elements(text, options)), line.digits, `${mode} ${text} ${options.indicator}`);
                drawn += 1;
            }
        }
        assert.equal(drawn, 800);
    });
});

describe('elements and layOutSymbol', () => {
    it('interleave the bars of the first digit with the spaces of the second, in the frame of start and stop', () => {
        // 1 = W N N N W (bars), 2 = N W N N W (spaces); start N N N N, stop W N N.
        assert.deepEqual(itf.elements('12'), [1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 3, 3, 3, 1, 1]);
        assert.deepEqual(itf.elements('1', { check: true }), itf.elements('17'));
    });

    it('puts the bars where the elements say, inside the quiet zones and the frame', () => {
        const digits = '00012345678905';
        const layout = itf.layOutSymbol(digits, { moduleMm: 0.495 });
        const widths = itf.elements(digits);
        let x = layout.bearers[2].width + 11;
        const expected = [];
        widths.forEach((w, i) => {
            if (i % 2 === 0) expected.push([x, w]);
            x += w;
        });
        assert.deepEqual(layout.bars.map((b) => [b.x, b.width]), expected);
        assert.equal(x + 11 + layout.bearers[3].width, layout.width);
        assert.equal(layout.bearers.length, 4);
        assert.deepEqual(layout.digits.map((d) => d.digit).join(''), digits);
        // GS1's 31.75 mm of bar at least.
        assert.ok(layout.bars[0].height * 0.495 >= 31.75);
    });

    it('draws a plain symbol without frame or text when asked', () => {
        const layout = itf.layOutSymbol('1234', { itf14: false });
        assert.equal(layout.bearers.length, 0);
        assert.equal(layout.digits.length, 0);
        assert.throws(() => itf.layOutSymbol('123'), itf.RefusedError);
        assert.throws(() => itf.layOutSymbol('1234', { moduleMm: 0 }), RangeError);
    });

    it('gives each digit outline as closed contours', () => {
        for (let d = 0; d < 10; ++d) {
            const outline = itf.digitOutline(d);
            assert.equal(outline[0].op, 'M');
            assert.equal(outline.at(-1).op, 'Z');
        }
        assert.throws(() => itf.digitOutline('x'), RangeError);
    });
});

describe('label sheets', () => {
    it('label the accepted rows in order and list the refused ones with their rows', async () => {
        const rows = ['4006381333931', '', '4006381333932', { row: 40, text: '96385074' }, 'x'];
        const result = await itf.labelSheet({ gtins: rows, sheet: 'avery-l7165', firstLabel: 8 });
        assert.deepEqual(result.labels, [{ row: 1, gtin14: '04006381333931' }, { row: 40, gtin14: '00000096385074' }]);
        assert.deepEqual(result.refused.map((r) => [r.row, r.column]), [[3, 13], [5, 1]]);
        assert.equal(result.blank, 1);
        // Position 8 is the last of the first sheet: the second label starts a sheet.
        assert.equal(result.sheets, 2);
        assert.equal(new TextDecoder().decode(result.pdf.subarray(0, 5)), '%PDF-');
        assert.deepEqual(itf.labelPlace(itf.sheetById('avery-l7165'), 9), { page: 1, x: 4.65 + 101.6, y: 13.1 });
    });

    it('takes 13 digits without their check digit in itf14 input', () => {
        const { labels, refused } = itf.checkRows(['0001234567890', '40063813339310'], { input: 'itf14' });
        assert.deepEqual(labels.map((l) => l.gtin14), ['00012345678905']);
        assert.deepEqual(refused, [{ row: 2, column: 14, reason: "check digit '0' is wrong, expected '4'" }]);
    });

    it('refuses a module that does not fit the label, naming the modules that do', () => {
        let largest;
        assert.throws(() => itf.checkModule('herma-4457', 0.8), (e) => {
            largest = Number(/larger than the label of 105 × 48 mm: modules from 0.495 to (0\.\d+) mm fit$/.exec(e.message)[1]);
            return true;
        });
        // The largest module said fits, and a thousandth more does not.
        const size = itf.checkModule('herma-4457', largest);
        assert.ok(size.height <= 48 && size.width <= 105);
        assert.throws(() => itf.checkModule('herma-4457', largest + 0.001), RangeError);
        const tiny = { pageWidth: 100, pageHeight: 100, left: 0, top: 0, labelWidth: 40, labelHeight: 30, pitchX: 40, pitchY: 30, columns: 1, rows: 1 };
        assert.throws(() => itf.checkModule(tiny, 0.495), /no module from 0.495 mm fits/);
    });

    // GS1's least module for ITF-14 is 0.495 mm: under it only with gs1Limits: false, as itfcode
    // --no-gs1-limits; the most is 1.016 mm either way.
    const moduleCases = [
        [0.495, {}, null],
        [0.494, {}, /^a module of 0.494 mm is under GS1's minimum of 0.495 mm for ITF-14$/],
        [0.25, {}, /^a module of 0.25 mm is under GS1's minimum of 0.495 mm for ITF-14$/],
        [0.25, { gs1Limits: true }, /under GS1's minimum/],
        [0.25, { gs1Limits: false }, null],
        [0.4, { gs1Limits: false }, null],
        [0.249, { gs1Limits: false }, /^the module is 0.25 to 1.016 mm, not 0.249$/],
        [0.1, {}, /^the module is 0.495 to 1.016 mm, not 0.1$/],
        [1.2, {}, /^the module is 0.495 to 1.016 mm, not 1.2$/],
        [1.2, { gs1Limits: false }, /^the module is 0.25 to 1.016 mm, not 1.2$/],
        [0.4, { gs1Limits: 'no' }, /^gs1Limits: true or false, not "no"$/],
    ];
    for (const [moduleMm, options, error] of moduleCases) {
        it(`checkModule and labelSheet at ${moduleMm} mm with ${JSON.stringify(options)}: ${error ? 'refused' : 'drawn'}`, async () => {
            const made = () => itf.labelSheet({ gtins: ['4006381333931'], sheet: 'avery-l7169', moduleMm, ...options });
            if (error) {
                const refused = (e) => e instanceof Error && error.test(e.message);
                assert.throws(() => itf.checkModule('avery-l7169', moduleMm, options), refused);
                await assert.rejects(made(), refused);
            } else {
                const size = itf.checkModule('avery-l7169', moduleMm, options);
                assert.ok(Math.abs(size.width - (2 * 5 + 2 * 11 + 135) * moduleMm) < 1e-9, `width ${size.width}`);
                assert.equal((await made()).labels.length, 1);
            }
        });
    }

    it('checks a custom sheet field by field and a first label position', async () => {
        const fields = { pageWidth: 210, pageHeight: 297, left: 0, top: 0, labelWidth: 105, labelHeight: 74.25, pitchX: 105, pitchY: 74.25, columns: 2, rows: 4 };
        assert.equal(itf.customSheet(fields).rows, 4);
        const wrong = [
            [{ labelWidth: 0 }, /: labelWidth: 0 is not a length over 0 mm/],
            [{ columns: 2.5 }, /: columns: 2.5 is not a whole number from 1/],
            [{ left: -1 }, /: left: -1 is not a length from 0 mm/],
            [{ pitchX: 100 }, /: pitchX: 100 mm is less than the label's width/],
            [{ rows: 5 }, /: rows: the labels end 371.3 mm from the top edge, past the page's height of 297 mm/],
            [{ top: 'a' }, /: top: a is not a length from 0 mm/],
        ];
        for (const [change, message] of wrong) assert.throws(() => itf.customSheet({ ...fields, ...change }), message);
        await assert.rejects(itf.labelSheet({ gtins: [], sheet: fields, firstLabel: 9 }), /firstLabel: a position from 1 to 8/);
        await assert.rejects(itf.labelSheet({ gtins: [], sheet: 'no-such-sheet' }), /unknown label sheet "no-such-sheet"/);
    });
});

describe('the printer setting and ZPL', () => {
    it('refuses a printer setting or a ZPL request that cannot be printed, naming it', async () => {
        const gtins = ['4006381333931'];
        const wrong = [
            [{ dpi: 250 }, /printer\.dpi: 203, 300, 600 or 'any', not 250/],
            [{ dpi: '300' }, /printer\.dpi: 203, 300, 600 or 'any', not "300"/],
            [{ dpi: 203, barReductionDots: 1.5 }, /printer\.barReductionDots: a whole number of dots from 0, not 1.5/],
            [{ dpi: 'any', barReductionDots: 1 }, /counts the printer's dots: give its dpi too/],
            // At 203 dpi the module is 4 dots: a reduction of 4 leaves no bar.
            [{ dpi: 203, barReductionDots: 4 }, /a bar width reduction of 4 dots leaves no bar/],
        ];
        for (const [printer, message] of wrong) {
            await assert.rejects(itf.labelSheet({ gtins, sheet: 'avery-l7165', printer }), message, JSON.stringify(printer));
            if (printer.dpi !== 'any') assert.throws(() => itf.zpl({ gtins, printer }), message, JSON.stringify(printer));
        }
        assert.throws(() => itf.zpl({ gtins }), /ZPL is printed in the printer's dots, give its resolution/);
        assert.throws(() => itf.zpl({ gtins, printer: { dpi: 203 }, stock: '4x4in' }), /stock: 4x6in, 4x2in, 100x150mm, 100x50mm or/);
        assert.throws(() => itf.zpl({ gtins, printer: { dpi: 203 }, stock: { widthMm: 0, lengthMm: 50 } }), /stock\.widthMm: a length over 0 mm/);
        // 167 by 91 modules of 6 dots at 300 dpi.
        assert.throws(() => itf.zpl({ gtins, printer: { dpi: 300 }, stock: { widthMm: 60, lengthMm: 40 } }), /the symbol is 84\.8 x 46\.2 mm, larger than the label of 60\.0 x 40\.0 mm/);
    });

    it('refuses, before it takes the memory, more ZPL than the module and one string hold', () => {
        // 25,000 labels at 600 dpi are some 1.3 GB of ZPL: the module used to abort on them.
        const gtins = Array.from({ length: 25_000 }, (_, i) => String(4006381000000 + 7 * i));
        assert.throws(() => itf.zpl({ gtins, input: 'itf14', printer: { dpi: 600 } }), (e) => e instanceof RangeError &&
            /^25000 labels: at 600 dpi one ZPL text holds at most \d+ \(\d+ KiB a label, 256 MiB in all; make it in parts\)$/.test(e.message));
        // At 203 dpi the same labels fit.
        const { zpl, labels } = itf.zpl({ gtins: gtins.slice(0, 2000), input: 'itf14', printer: { dpi: 203 } });
        assert.equal(labels.length, 2000);
        assert.equal(zpl.split('^XA').length - 1, 2000);
    });

    it('sizes the symbol in whole dots of the printer: larger than the exact one where the module is raised', () => {
        const exact = itf.checkModule('avery-l7165', 0.495);
        const cases = [[203, 4], [300, 6], [600, 12]];
        for (const [dpi, dots] of cases) {
            const size = itf.checkModule('avery-l7165', 0.495, { printer: { dpi } });
            // 167 modules across the frame, 75 down to the bottom bearer, the clear text under it.
            assert.equal(Math.round((size.width * dpi) / 25.4), 167 * dots, `${dpi} dpi`);
            assert.ok(size.width > exact.width && size.height > exact.height, `${dpi} dpi`);
        }
    });

    it('writes one label a code, sized to the stock, and the refused rows get none', () => {
        const result = itf.zpl({ gtins: ['4006381333931', 'x', '96385074'], printer: { dpi: 300 }, stock: '100x50mm' });
        assert.deepEqual(result.labels.map((l) => l.gtin14), ['04006381333931', '00000096385074']);
        assert.deepEqual(result.refused.map((r) => r.row), [2]);
        const labels = result.zpl.match(/\^XA[^]*?\^XZ/g);
        assert.equal(labels.length, 2);
        for (const label of labels) {
            assert.match(label, /\^PW1181\n\^LL591\n/);
            // Start, 14 digits in 7 pairs of 5 bars, stop; then the four sides of the frame.
            assert.equal(label.match(/\^GB/g).length, 2 + 35 + 2 + 4);
        }
        assert.deepEqual(itf.labelStocks.map((s) => s.id), ['4x6in', '4x2in', '100x150mm', '100x50mm']);
    });
});

// A value that is no string is never turned into one: a number has lost its leading zeros, and
// 1.23457E+13 (a spreadsheet's display of a GTIN-14) its digits, though 12345700000000 passes
// the check digit.
const kNotTextValues = [
    ['a number', 1.23457e13],
    ['a number', 4006381333931],
    ['a bigint', 4006381333931n],
    ['null', null],
    ['undefined', undefined],
    ['an object', { gtin: '4006381333931' }],
    ['an array', ['4006381333931']],
    ['a boolean', true],
    ['a symbol', Symbol('4006381333931')],
];
const kNotTextGtin = 'Not text: type the GTIN as text (the column is formatted as text; a number loses its leading zeros)';
const kNotTextDigits = 'Not text: type the digits as text (the column is formatted as text; a number loses its leading zeros)';

describe('values that are no text', () => {
    it('are refused rows, with their row, in checkRows and labelSheet, among rows that are labelled', async () => {
        for (const input of ['gtin', 'itf14']) {
            const rows = ['4006381333931', ...kNotTextValues.map(([, value]) => value), { row: 40, text: 1.23457e13 }, { row: 41, text: '14006381333938' }];
            const { labels, refused, blank } = itf.checkRows(rows, { input });
            const expected = kNotTextValues.map((_, i) => ({ row: i + 2, column: 0, reason: kNotTextGtin }));
            expected.push({ row: 40, column: 0, reason: kNotTextGtin });
            assert.deepEqual(refused, expected, input);
            assert.deepEqual(labels.map((l) => l.row), [1, 41]);
            assert.equal(blank, 0);
            const sheet = await itf.labelSheet({ gtins: rows, sheet: 'avery-l7165', input });
            assert.deepEqual(sheet.refused, refused, input);
            assert.deepEqual(sheet.labels, labels, input);
        }
    });

    it('throw a TypeError with the same words from the functions that throw, and are refused by those that do not', () => {
        const throwing = [
            ['encode', (v) => itf.encode(v), kNotTextDigits],
            ['encode gtin', (v) => itf.encode(v, { mode: 'gtin' }), kNotTextGtin],
            ['elements', (v) => itf.elements(v), kNotTextDigits],
            ['checkDigit', (v) => itf.checkDigit(v), kNotTextDigits],
            ['gtin14', (v) => itf.gtin14(v), kNotTextGtin],
            ['layOutSymbol', (v) => itf.layOutSymbol(v), kNotTextDigits],
        ];
        for (const [kind, value] of kNotTextValues) {
            for (const [name, call, words] of throwing) {
                assert.throws(() => call(value), (e) => e instanceof TypeError && e.message === `${words}; given ${kind}`, `${name}(${kind})`);
            }
            assert.deepEqual(itf.encodeLine(value, 'itf14'), { status: 'refused', column: 0, reason: kNotTextDigits }, kind);
            // encodeMany refuses it in its place, the texts beside it encoded.
            const many = itf.encodeMany(['12', value, '34']);
            assert.deepEqual([many[0], many[2]], [itf.encode('12'), itf.encode('34')], kind);
            assert.ok(many[1] instanceof itf.RefusedError && many[1].reason === kNotTextDigits && many[1].column === 0, kind);
            assert.deepEqual(itf.gtin14Line(value), { status: 'refused', column: 0, reason: kNotTextGtin }, kind);
        }
    });

    it('give checkRows the reason and column of the line check, the column not repeated in the reason', () => {
        for (const text of ['4006381333932', '40063O1333931', '12345', '14006381333938x']) {
            const line = itf.gtin14Line(text);
            const { refused } = itf.checkRows([text]);
            assert.deepEqual(refused, [{ row: 1, column: line.column, reason: line.reason }], text);
            assert.doesNotMatch(refused[0].reason, /column/);
        }
    });
});

describe('sizes', () => {
    const tooLong = /^(\d+) characters: a text has at most 1000000$/;
    it('refuse a text longer than itfcode takes a line before it reaches the module', () => {
        assert.equal(itf.kMaxTextLength, 1_000_000);
        const calls = [
            ['layOutSymbol', () => itf.layOutSymbol('1'.repeat(1e7))],
            ['elements', () => itf.elements('1'.repeat(2e8))],
            ['encode', () => itf.encode('1'.repeat(1e6 + 2))],
            ['checkDigit', () => itf.checkDigit('1'.repeat(1e6 + 1))],
            ['gtin14', () => itf.gtin14('1'.repeat(5e7))],
        ];
        for (const [name, call] of calls) assert.throws(call, (e) => e instanceof RangeError && tooLong.test(e.message), name);
        // The longest text taken is encoded.
        assert.equal(itf.elements('1'.repeat(1e6)).length, 4 + 5 * 1e6 + 3);
        const line = itf.encodeLine('1'.repeat(1e6 + 1), 'check');
        assert.equal(line.status, 'refused');
        assert.match(line.reason, tooLong);
        const many = itf.encodeMany(['12', '1'.repeat(1e6 + 2)]);
        assert.ok(many[1] instanceof itf.RefusedError && tooLong.test(many[1].reason));
        const { refused, labels } = itf.checkRows(['4006381333931', '1'.repeat(5e7)]);
        assert.equal(labels.length, 1);
        assert.deepEqual(refused, [{ row: 2, column: 0, reason: '50000000 characters: a text has at most 1000000' }]);
    });

    it('refuse more rows than checkRows takes, and more labels than one PDF holds, before the PDF', async () => {
        assert.throws(() => itf.checkRows(new Array(itf.kMaxRows + 1).fill('')), (e) => e instanceof RangeError && e.message === `${itf.kMaxRows + 1} rows: gtins holds at most ${itf.kMaxRows}`);
        const many = new Array(itf.kMaxLabels + 1).fill('4006381333931');
        many.push('');
        await assert.rejects(itf.labelSheet({ gtins: many, sheet: 'avery-l7165' }), (e) => e instanceof RangeError && e.message === `${itf.kMaxLabels + 1} labels: one PDF holds at most ${itf.kMaxLabels} (make it in parts)`);
        // As many as it holds but blank rows beside them: those are not labels.
        const { labels, blank } = itf.checkRows(many.slice(0, itf.kMaxLabels).concat(['', '']));
        assert.deepEqual([labels.length, blank], [itf.kMaxLabels, 2]);
    });

    it('refuse an option that is no number, text or object in words of their own, never converting it', async () => {
        // A value whose conversion throws or says something: none of it may be used.
        const converts = { valueOf() { throw new Error('converted'); }, toString() { throw new Error('converted'); } };
        const gtins = ['4006381333931'];
        const calls = [
            ['module a Symbol', () => itf.checkModule('avery-l7165', Symbol('m')), /^the module is 0\.495 to 1\.016 mm, not a symbol$/],
            ['module an object', () => itf.checkModule('avery-l7165', converts), /^the module is 0\.495 to 1\.016 mm, not an object$/],
            ['module a text', () => itf.checkModule('avery-l7165', '0.3'), /^the module is 0\.495 to 1\.016 mm, not "0\.3"$/],
            ['checkModule options null', () => itf.checkModule('avery-l7165', 0.5, null), /^the options: an object of options, not null$/],
            ['checkRows options null', () => itf.checkRows(gtins, null), /^the options: an object of options, not null$/],
            ['layOutSymbol options null', () => itf.layOutSymbol('12', null), /^the options: an object of options, not null$/],
            ['zpl without options', () => itf.zpl(), /^zpl: an object of options, not undefined$/],
            ['zpl module a Symbol', () => itf.zpl({ gtins, printer: { dpi: 203 }, moduleMm: Symbol('m') }), /not a symbol$/],
            ['printer a bigint', () => itf.checkModule('avery-l7165', 0.5, { printer: 1n }), /^printer: an object \{ dpi, barReductionDots \}, not 1n$/],
            ['printer dpi a Symbol', () => itf.checkModule('avery-l7165', 0.5, { printer: { dpi: Symbol('d') } }), /^printer\.dpi: 203, 300, 600 or 'any', not a symbol$/],
            ['printer dpi long', () => itf.checkModule('avery-l7165', 0.5, { printer: { dpi: 'x'.repeat(5e7) } }), /"x{40}"… \(50000000 characters\)$/],
        ];
        for (const [name, call, message] of calls) {
            assert.throws(call, (e) => (e instanceof TypeError || e instanceof RangeError) && message.test(e.message), name);
        }
        const rejects = [
            ['labelSheet without options', () => itf.labelSheet(), /^labelSheet: an object of options, not undefined$/],
            ['title a Symbol', () => itf.labelSheet({ gtins, sheet: 'avery-l7165', title: Symbol('t') }), /^title: a text, not a symbol$/],
            ['title a number', () => itf.labelSheet({ gtins, sheet: 'avery-l7165', title: 5 }), /^title: a text, not 5$/],
            ['module an object', () => itf.labelSheet({ gtins, sheet: 'avery-l7165', moduleMm: converts }), /not an object$/],
        ];
        // An indicator given with the 13-digit input would be dropped and another number labelled.
        const indicatorRefused = /^indicator is for input "gtin": it puts a GTIN-8, -12 or -13 into a GTIN-14 \(input is "itf14"\)$/;
        for (const indicator of [0, 1]) {
            const refused = (e) => e instanceof RangeError && indicatorRefused.test(e.message);
            assert.throws(() => itf.checkRows(gtins, { input: 'itf14', indicator }), refused);
            assert.throws(() => itf.zpl({ gtins, input: 'itf14', indicator, printer: { dpi: 203 } }), refused);
            rejects.push([`labelSheet indicator ${indicator}`, () => itf.labelSheet({ gtins, sheet: 'avery-l7165', input: 'itf14', indicator }), indicatorRefused]);
        }
        for (const [name, call, message] of rejects) {
            await assert.rejects(call, (e) => (e instanceof TypeError || e instanceof RangeError) && message.test(e.message), name);
        }
    });

    it('quote a short prefix of a long bad value in a message, never the value', async () => {
        const big = 'x'.repeat(5e7);
        const calls = [
            ['mode', () => itf.encode('12', { mode: big })],
            ['encodeLine mode', () => itf.encodeLine('12', big)],
            ['check', () => itf.elements('12', { check: big })],
            ['indicator', () => itf.gtin14('4006381333931', big)],
            ['input', () => itf.checkRows([], { input: big })],
            ['sheet', () => itf.checkModule(big, 0.5)],
            ['module', () => itf.checkModule('avery-l7165', big)],
            ['gs1Limits', () => itf.checkModule('avery-l7165', 0.5, { gs1Limits: big })],
            ['custom sheet', () => itf.customSheet({ pageWidth: big })],
            ['digitOutline', () => itf.digitOutline(big)],
            ['layout module', () => itf.layOutSymbol('12', { moduleMm: big })],
            ['row', () => itf.checkRows([{ row: big, text: '12' }])],
            ['encodeMany mode', () => itf.encodeMany(['12'], { mode: big })],
        ];
        for (const [name, call] of calls) {
            assert.throws(call, (e) => {
                assert.ok(e instanceof RangeError || e instanceof TypeError, `${name}: ${e}`);
                assert.ok(e.message.length < 200, `${name}: a message of ${e.message.length} characters`);
                assert.match(e.message, /"x{40}"… \(50000000 characters\)/, name);
                return true;
            });
        }
        await assert.rejects(itf.labelSheet({ gtins: [], sheet: 'avery-l7165', firstLabel: big }), (e) => e.message.length < 200);
    });
});

describe('text lines', () => {
    const code = '4006381333931';
    it('refuse the rows whose lines are no text or hold a character the font lacks, naming the line and the character', async () => {
        const cases = [
            [[12], /^text line 1: a text, not 12$/],
            [['ok', null], /^text line 2: a text, not null$/],
            [[{ name: 'x' }], /^text line 1: a text, not an object$/],
            [['Tee 漢字'], /^text line 1, character 5: "漢" \(U\+6F22\) is not in the labels' font/],
            [['ok', 'a\tb'], /^text line 2, character 2: \(U\+0009\) is not in the labels' font/],
            // A character outside the BMP counts as one character.
            [['🍎 x'], /^text line 1, character 1: "🍎" \(U\+1F34E\)/],
            // A combining mark NFC cannot compose with the letter before it.
            [['q\u0301'], /^text line 1, character 2: "\u0301" \(U\+0301\)/],
        ];
        const rows = cases.map(([lines], i) => ({ row: i + 2, text: code, lines }));
        rows.push({ row: 20, text: code, lines: ['Cafe\u0301 Äpfel Ελλάδα Москва €', '12 × 1 l'] });
        const { labels, refused } = await itf.labelSheet({ gtins: rows, sheet: 'avery-l7165' });
        assert.deepEqual(labels, [{ row: 20, gtin14: '04006381333931' }]);
        assert.equal(refused.length, cases.length);
        cases.forEach(([, reason], i) => {
            assert.equal(refused[i].row, i + 2);
            assert.equal(refused[i].column, 0);
            assert.match(refused[i].reason, reason);
        });
        // checkRows refuses the same rows, and a bad code is refused for its code first.
        assert.deepEqual(itf.checkRows(rows).refused, refused);
        assert.match(itf.checkRows([{ text: '4006381333932', lines: [1] }]).refused[0].reason, /check digit/);
    });

    it('throw for lines that are no array or more than two', () => {
        assert.throws(() => itf.checkRows([{ text: code, lines: 'Apple juice' }]), { name: 'TypeError', message: 'gtins[0].lines: an array of texts, not "Apple juice"' });
        assert.throws(() => itf.checkRows([code, { text: code, lines: ['a', 'b', 'c'] }]), { name: 'RangeError', message: 'gtins[1].lines: at most 2 text lines, not 3' });
        assert.throws(() => itf.textLayout('avery-l7165', 0.495, 3), RangeError);
    });

    it('shrink a line to fit from 10 pt to 6 pt in steps of 0.5, then cut it with an ellipsis and report it', async () => {
        const layout = itf.textLayout('avery-l7165', 0.495, 2);
        assert.equal(layout.size, 10);
        assert.ok(Math.abs(layout.width - (99.1 - 3)) < 1e-9);
        const short = layout.fit('Apple juice');
        assert.deepEqual([short.size, short.cut, short.text], [10, false, 'Apple juice']);
        // Wider than the label at 10 pt, not at 6: the largest step that fits.
        const medium = 'Organic apple juice from Normandy, cloudy, 12 bottles';
        const shrunk = layout.fit(medium);
        assert.ok(shrunk.size < 10 && shrunk.size >= 6 && (shrunk.size * 2) % 1 === 0, `size ${shrunk.size}`);
        assert.ok(shrunk.width <= layout.width);
        assert.ok(shrunk.width * ((shrunk.size + 0.5) / shrunk.size) > layout.width, 'half a point larger would not fit');
        const long = `${'Organic apple juice '.repeat(6)}end`;
        const cut = layout.fit(long);
        assert.equal(cut.size, 6);
        assert.ok(cut.cut && cut.text.endsWith('…') && cut.width <= layout.width);
        const kept = cut.text.slice(0, -1);
        assert.ok(long.startsWith(kept) && !kept.endsWith(' '), kept);
        // The longest start that fits: one more character with the ellipsis would not.
        const xs = layout.fit('x'.repeat(400)).text.length - 1;
        assert.equal(layout.fit(`${'x'.repeat(xs)}…`).cut, false);
        assert.equal(layout.fit(`${'x'.repeat(xs + 1)}…`).cut, true);

        const result = await itf.labelSheet({ gtins: [{ row: 2, text: code, lines: [long, 'ok'] }, { row: 3, text: code, lines: ['', long] }, { row: 4, text: code, lines: ['fits'] }], sheet: 'avery-l7165' });
        assert.deepEqual(result.cut, [{ row: 2, line: 1, printed: cut.text }, { row: 3, line: 2, printed: cut.text }]);
    });

    it('keep the symbol where it was without lines, and say when a label has no room for them', async () => {
        const none = itf.textLayout('herma-4457', 0.495, 0);
        const size = itf.checkModule('herma-4457', 0.495);
        assert.ok(Math.abs(none.symbolTop - (48 - size.height) / 2) < 1e-9);
        // 50.8 mm holds the 45 mm symbol and one line at 6 pt, not two.
        const one = itf.textLayout('herma-4099', 0.495, 1);
        assert.equal(one.size, 6);
        assert.ok(one.symbolTop - 1.5 >= one.baselines[0]);
        assert.throws(() => itf.textLayout('herma-4099', 0.495, 2), /^RangeError: no room for 2 text lines at 6 pt: the label is 50\.8 mm high and needs 53\.\d mm/);
        await assert.rejects(itf.labelSheet({ gtins: [{ text: code, lines: ['Apple juice'] }], sheet: 'herma-4457' }), /^RangeError: no room for a text line at 6 pt: the label is 48\.0 mm high/);
        // Empty lines need no room; rows without lines neither.
        const plain = await itf.labelSheet({ gtins: [{ text: code, lines: [] }, code], sheet: 'herma-4457' });
        assert.equal(plain.labels.length, 2);
    });

    it('are refused by zpl(), which cannot draw them, rather than dropped', () => {
        assert.throws(() => itf.zpl({ gtins: [{ text: code, lines: ['Apple juice'] }], printer: { dpi: 203 } }), /^RangeError: text lines: ZPL labels carry no text lines/);
        assert.equal(itf.zpl({ gtins: [{ text: code, lines: [''] }], printer: { dpi: 203 } }).labels.length, 1);
    });
});
