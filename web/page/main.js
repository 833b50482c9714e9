// The label page: a face on the package's labelSheet. It reads the codes, the sheet and the
// module from the form, shows the first sheet as it will print, and saves the PDF.
import { checkModule, checkRows, customSheet, digitOutline, kMaxLabels, kMaxRows, labelPlace, labelSheet, layOutSymbol, sheets, textLayout } from 'barlab-itf';

import { chosenBearerStyle, chosenPrinter, saveZpl, setUpPrinter } from './printer_setting.js';
import { chooseColumn, describeColumns, firstRowIsData } from './choose_column.js';
import { gtin13Lookalikes, trimRows } from './row_notes.js';
import { cellText, columnNames, columnRows, pastedRows, readTable } from './read_rows.js';
import { texts } from './texts.js';

const $ = (id) => document.getElementById(id);
const kCustom = 'custom';
const kCustomFields = ['pageWidth', 'pageHeight', 'left', 'top', 'labelWidth', 'labelHeight', 'pitchX', 'pitchY', 'columns', 'rows'];

// `column`: the column taken, or null while the user has to choose one; `columnAuto`: taken by
// the page, as the only one that could hold the codes; `textColumns`: the columns printed as the
// labels' text lines 1 and 2, null for none.
const state = { language: 'en', table: null, fileName: '', column: null, columnAuto: false, candidates: [], headerGuessed: false, textColumns: [null, null] };
// The cut lines listed, as the refused rows.
const kListedCuts = 1000;
const kTextSelects = ['text-line-1', 'text-line-2'];
// The refused rows listed: a file of a million bad rows would make a page nobody reads.
const kListedRefusals = 1000;

function say(key, values = {}) {
    const text = texts[state.language][key] ?? texts.en[key];
    const singular = (n) => (state.language === 'fr' ? n < 2 : n === 1);
    return text.replace(/\{(\w+)(?:\|([^|}]*)\|([^}]*))?\}/g, (_, name, one, many) =>
        one === undefined ? String(values[name]) : `${values[name]} ${singular(values[name]) ? one : many}`,
    );
}

function setLanguage(language) {
    state.language = language;
    document.documentElement.lang = language;
    document.title = `${texts.fr.title} / ${texts.en.title}`;
    for (const element of document.querySelectorAll('[data-text]')) element.textContent = say(element.dataset.text);
    $('lang-fr').setAttribute('aria-pressed', String(language === 'fr'));
    $('lang-en').setAttribute('aria-pressed', String(language === 'en'));
    $('sheet').options[$('sheet').options.length - 1].textContent = say('customSheet');
    if (state.table) fillColumns();
    refresh();
}

function fillSheets() {
    const select = $('sheet');
    for (const s of sheets) select.add(new Option(`${s.name} — ${s.paper}`, s.id));
    select.add(new Option(say('customSheet'), kCustom));
}

function chosenSheet() {
    const id = $('sheet').value;
    if (id !== kCustom) return sheets.find((s) => s.id === id);
    const fields = {};
    for (const name of kCustomFields) fields[name] = $(`c-${name}`).value;
    return customSheet({ ...fields, name: say('customSheet').replace('…', '') });
}

// A column's letters as a spreadsheet names it: A, ..., Z, AA, AB, ...
function columnLetters(i) {
    let letters = '';
    for (let n = i + 1; n > 0; n = Math.floor((n - 1) / 26)) letters = String.fromCharCode(65 + ((n - 1) % 26)) + letters;
    return letters;
}

function columnLabel(name, i) {
    return name ?? say('columnName', { n: columnLetters(i) });
}

// The column list of the file, and the column taken: the one the user chose, else the only one
// that could hold the codes; with several, none until the user chooses.
function fillColumns() {
    const header = $('header').checked;
    const names = columnNames(state.table, header);
    const columns = describeColumns(state.table, names, header);
    const { chosen, candidates } = chooseColumn(columns);
    state.candidates = candidates;
    if (state.column === null || state.columnAuto || state.column >= names.length) {
        state.column = chosen ? chosen.index : null;
        state.columnAuto = chosen !== null;
    }
    const select = $('column');
    const options = document.createDocumentFragment();
    if (state.column === null) options.appendChild(new Option(say('columnChoose'), ''));
    names.forEach((name, i) => options.appendChild(new Option(columnLabel(name, i), String(i))));
    select.replaceChildren(options);
    select.value = state.column === null ? '' : String(state.column);
    fillTextColumns(names, columns);
    showCandidates();
}

// The choice of the text lines' columns: none, or a column by its header and first values.
function fillTextColumns(names, columns) {
    kTextSelects.forEach((id, line) => {
        const choice = state.textColumns[line];
        const options = document.createDocumentFragment();
        options.appendChild(new Option(say('textNone'), ''));
        columns.forEach((c, i) => {
            const values = c.values.length > 0 ? ` — ${c.values.join(', ')}` : '';
            const text = `${columnLabel(names[i], i)}${values}`;
            options.appendChild(new Option(text.length > 70 ? `${text.slice(0, 69)}…` : text, String(i)));
        });
        $(id).replaceChildren(options);
        if (choice !== null && choice >= names.length) state.textColumns[line] = null;
        $(id).value = state.textColumns[line] === null ? '' : String(state.textColumns[line]);
    });
    $('text-lines').hidden = false;
}

// The columns chosen for text lines, in line order.
const chosenTextColumns = () => (state.table ? state.textColumns.filter((c) => c !== null) : []);

// The columns that could hold the codes, while the user has to choose: each one's header, first
// values and what it looks like.
function showCandidates() {
    const table = $('candidates');
    const asking = state.table !== null && state.column === null;
    table.hidden = !asking;
    if (!asking) return;
    const body = document.createDocumentFragment();
    for (const c of state.candidates) {
        const tr = document.createElement('tr');
        const looks = [c.gtin14 && say('looksGtin14'), c.carton && say('looksCarton'), c.unit && say('looksUnit'), !c.gtin14 && c.digits && say('looksDigits')].filter(Boolean);
        for (const text of [columnLabel(c.header, c.index), c.values.join(', '), looks.join(', ')]) tr.appendChild(document.createElement('td')).textContent = text;
        body.appendChild(tr);
    }
    table.tBodies[0].replaceChildren(body);
}

// The last rows read and checked, kept while what they come from is unchanged: a file of a
// million rows is read and checked once, not at every key typed in another field.
const memo = { rowsKey: [], rows: null, checkKey: [], checked: null, cutKey: [], cut: [] };
const sameKey = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The rows to check, trimmed, and the rows of a workbook whose cell holds no text (refused by
// the page).
function currentRows() {
    const text = chosenTextColumns();
    const key = state.table ? [state.table, state.column, $('header').checked, text.join(',')] : [null, $('codes').value];
    if (!sameKey(key, memo.rowsKey)) {
        const read = !state.table ? { rows: pastedRows($('codes').value), notText: [] } : state.column === null ? { rows: [], notText: [] } : columnRows(state.table, state.column, $('header').checked);
        // Each row's text lines: what its cells show (a workbook's number as it is written).
        if (text.length > 0) read.rows = read.rows.map((r) => ({ ...r, lines: text.map((c) => cellText(state.table[r.row - 1][c])) }));
        memo.rows = { ...trimRows(read.rows), notText: read.notText };
        memo.rowsKey = key;
    }
    return memo.rows;
}

// The rows checked as the form says, once for the same rows, input and indicator.
function checkedRows(o) {
    const key = [o.gtins, o.input, o.indicator];
    if (!sameKey(key, memo.checkKey)) {
        const checked = checkRows(o.gtins, o);
        checked.lookalikes = o.input === 'itf14' ? gtin13Lookalikes(o.gtins) : null;
        memo.checked = checked;
        memo.checkKey = key;
    }
    return memo.checked;
}

function options() {
    const indicator = $('indicator').value;
    const { rows, notText, trimmed, leads } = currentRows();
    return {
        gtins: rows,
        notText,
        trimmed,
        leads,
        sheet: chosenSheet(),
        moduleMm: Number($('module').value),
        firstLabel: Number($('first').value),
        input: document.querySelector('input[name="input"]:checked').value,
        indicator: indicator === '' ? undefined : Number(indicator),
        printer: chosenPrinter(),
        bearerStyle: chosenBearerStyle(),
    };
}

// A refusal as the page words it: the character of the cell (as the user typed it, before the
// spaces were trimmed) where the encoder found the fault, then its reason.
function refusalText({ row, column, reason }, leads) {
    return column > 0 ? say('atCharacter', { n: column + (leads.get(row) ?? 0), reason }) : reason;
}

// The rows the encoder refused and those whose cell holds no text, in the order of the rows.
function allRefused(refused, notText, leads) {
    const all = refused.map((r) => ({ row: r.row, reason: refusalText(r, leads) }));
    for (const { row } of notText) all.push({ row, reason: say('notText') });
    return all.sort((a, b) => a.row - b.row);
}

// The text lines that cut to fit, `{ row, line, printed }`, listed as the refused rows.
function showCut(cut) {
    const body = document.createDocumentFragment();
    const listed = Math.min(cut.length, kListedCuts);
    for (let i = 0; i < listed; ++i) {
        const tr = document.createElement('tr');
        for (const text of [String(cut[i].row), String(cut[i].line), cut[i].printed]) tr.appendChild(document.createElement('td')).textContent = text;
        body.appendChild(tr);
    }
    $('cut').tBodies[0].replaceChildren(body);
    $('cut-more').textContent = cut.length > listed ? say('cutMore', { n: cut.length - listed, listed }) : '';
    $('cut-block').hidden = cut.length === 0;
}

// The layout of the text lines chosen on this sheet at this module, in the page's words when the
// label has no room for them.
function chosenTextLayout(o) {
    const count = chosenTextColumns().length;
    if (count === 0) return null;
    try {
        return textLayout(o.sheet, o.moduleMm, count, o);
    } catch (error) {
        throw new RangeError(say('textNoRoom', { reason: error.message }));
    }
}

// The lines of the labels that will be cut, once for the same labels and layout.
function cutLines(o, labels, layout) {
    if (layout === null) return [];
    const key = [labels, layout.size, layout.width];
    if (sameKey(key, memo.cutKey ?? [])) return memo.cut;
    const linesOf = new Map(o.gtins.map((r) => [r.row, r.lines]));
    const cut = [];
    for (const { row } of labels) {
        (linesOf.get(row) ?? []).forEach((text, i) => {
            if (text === '') return;
            const fitted = layout.fit(text);
            if (fitted.cut) cut.push({ row, line: i + 1, printed: fitted.text });
        });
    }
    memo.cutKey = key;
    memo.cut = cut;
    return cut;
}

function showRefused(refused) {
    const body = document.createDocumentFragment();
    const listed = Math.min(refused.length, kListedRefusals);
    for (let i = 0; i < listed; ++i) {
        const tr = document.createElement('tr');
        for (const text of [String(refused[i].row), refused[i].reason]) tr.appendChild(document.createElement('td')).textContent = text;
        body.appendChild(tr);
    }
    $('refused').tBodies[0].replaceChildren(body);
    $('refused-more').textContent = refused.length > listed ? say('refusedMore', { n: refused.length - listed, listed }) : '';
    $('refused-block').hidden = refused.length === 0;
}

// What the page did or suspects, said above the result: the spaces it trimmed, and 13-digit codes
// that may be GTIN-13s given to the mode that adds a check digit.
function showNotes(o, checked) {
    $('trim-note').textContent = o.trimmed > 0 ? say('trimmed', { n: o.trimmed }) : '';
    const like = checked?.lookalikes;
    $('gtin13-note').textContent = like && like.count > 0 ? say('gtin13Hint', { n: like.count, row: like.first.row, text: like.first.text, made: like.first.itf14, gtin14: like.first.gtin14 }) : '';
}

// The column taken and its first rows with the GTIN-14 each makes, before any PDF.
function showColumnNote(o) {
    const note = $('column-note');
    if (!state.table) {
        note.textContent = '';
        return;
    }
    if (state.column === null) {
        const some = state.candidates.some((c) => c.candidate);
        note.textContent = some ? say('columnAsk', { n: state.candidates.length }) : say('columnNone');
        return;
    }
    const first = [];
    for (const r of o.gtins) {
        if (r.text === '') continue;
        first.push(r);
        if (first.length === 3) break;
    }
    const { labels } = checkRows(first, o);
    const made = new Map(labels.map((l) => [l.row, l.gtin14]));
    const shown = first.map((r) => say(made.has(r.row) ? 'firstRowMade' : 'firstRowRefused', { row: r.row, text: r.text, gtin14: made.get(r.row) }));
    const name = columnLabel(columnNames(state.table, $('header').checked)[state.column], state.column);
    const guessed = state.headerGuessed && !$('header').checked ? ` ${say('headerGuessed')}` : '';
    note.textContent = `${say(state.columnAuto ? 'columnTaken' : 'columnChosen', { name })} ${shown.join('; ')}.${guessed}`;
}

// An error of the package that names a field of the form by its name in the API ("pageWidth:
// ..."), with the field's label instead.
function formError(message) {
    const match = /^(\w+): ([^]*)$/.exec(message);
    if (!match || !(kCustomFields.includes(match[1]) || match[1] === 'firstLabel')) return message;
    return say('fieldError', { field: say(match[1]).replace(/\s*\(.*\)$/, ''), reason: match[2] });
}

const svgNs = 'http://www.w3.org/2000/svg';
// The OCR-B outline of each digit as SVG path data, in font units with y upwards, as in the PDF.
const digitPaths = Array.from({ length: 10 }, (_, d) =>
    digitOutline(d)
        .map(({ op, points }) => op + points.map((p) => p.join(' ')).join(' '))
        .join(''),
);

function svgElement(name, attributes) {
    const element = document.createElementNS(svgNs, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
    return element;
}

// The first sheet in mm: the labels' outlines and each symbol from the encoder's layout.
function drawPreview(sheet, labels, moduleMm, firstLabel, size, text, linesOf) {
    const svg = svgElement('svg', { viewBox: `0 0 ${sheet.pageWidth} ${sheet.pageHeight}`, 'aria-hidden': 'true' });
    svg.appendChild(svgElement('rect', { width: sheet.pageWidth, height: sheet.pageHeight, fill: '#fff' }));
    const perSheet = sheet.columns * sheet.rows;
    for (let i = 0; i < perSheet; ++i) {
        const place = labelPlace(sheet, i);
        svg.appendChild(svgElement('rect', { x: place.x, y: place.y, width: sheet.labelWidth, height: sheet.labelHeight, rx: 1.5, fill: i < firstLabel - 1 ? '#ddd' : 'none', stroke: '#89a', 'stroke-width': 0.3 }));
    }
    const onFirst = labels.slice(0, Math.max(0, perSheet - (firstLabel - 1)));
    onFirst.forEach(({ gtin14 }, i) => {
        const place = labelPlace(sheet, firstLabel - 1 + i);
        const layout = layOutSymbol(gtin14, { moduleMm });
        const x0 = place.x + (sheet.labelWidth - size.width) / 2;
        const y0 = place.y + (text ? text.symbolTop : (sheet.labelHeight - size.height) / 2);
        const g = svgElement('g', { transform: `translate(${x0} ${y0}) scale(${moduleMm})`, fill: '#000' });
        // The layout's bearers are top, bottom, left, right: bars only keeps the first two.
        const bearers = chosenBearerStyle() === 'bars' ? layout.bearers.slice(0, 2) : layout.bearers;
        for (const r of [...layout.bars, ...bearers]) g.appendChild(svgElement('rect', r));
        for (const d of layout.digits) {
            const s = layout.digitScale;
            g.appendChild(svgElement('path', { d: digitPaths[d.digit], transform: `matrix(${s} 0 0 ${-s} ${d.x} ${d.baseline})` }));
        }
        svg.appendChild(g);
        // The text lines at their size and width; the browser's sans-serif stands in for the
        // labels' font, stretched to the width the PDF gives the line.
        (text ? linesOf.get(labels[i].row) ?? [] : []).forEach((value, line) => {
            if (value === '') return;
            const fitted = text.fit(value);
            const attributes = { x: place.x + sheet.labelWidth / 2, y: place.y + text.baselines[line], 'font-size': (fitted.size * 25.4) / 72, 'font-family': 'DejaVu Sans, Verdana, sans-serif', 'text-anchor': 'middle', textLength: fitted.width, lengthAdjust: 'spacingAndGlyphs', fill: '#000' };
            svg.appendChild(svgElement('text', attributes)).textContent = fitted.text;
        });
    });
    $('preview').replaceChildren(svg);
    $('preview').setAttribute('aria-label', say('previewAlt', { n: onFirst.length }));
}

// What the form asks, checked without making the PDF: the preview, the counts and the errors.
function refresh() {
    $('error').textContent = '';
    let o;
    try {
        o = options();
        $('custom').hidden = $('sheet').value !== kCustom;
        showColumnNote(o);
        const perSheet = o.sheet.columns * o.sheet.rows;
        $('first').max = String(perSheet);
        if (!(Number.isInteger(o.firstLabel) && o.firstLabel >= 1 && o.firstLabel <= perSheet)) {
            throw new RangeError(say('fieldError', { field: say('firstLabel').replace(/\s*\(.*\)$/, ''), reason: say('firstLabelRange', { most: perSheet, given: $('first').value }) }));
        }
        const size = checkModule(o.sheet, o.moduleMm, o);
        $('symbol-size').textContent = say('symbolSize', { w: size.width.toFixed(1), h: size.height.toFixed(1) });
        if (state.table && state.column === null) throw new Error(say('chooseColumn'));
        const layout = chosenTextLayout(o);
        if (o.input === 'itf14' && o.indicator !== undefined) throw new Error(say('indicatorItf14'));
        // Said in the page's words: the package's own names the field of its API.
        if (o.gtins.length + o.notText.length > kMaxRows) throw new RangeError(say('tooManyRows', { rows: o.gtins.length + o.notText.length, most: kMaxRows }));
        const checked = checkedRows(o);
        const { labels, blank } = checked;
        const refused = allRefused(checked.refused, o.notText, o.leads);
        const sheetCount = labels.length === 0 ? 0 : Math.floor((o.firstLabel - 1 + labels.length - 1) / perSheet) + 1;
        $('summary').textContent = say('summary', { labels: labels.length, sheets: sheetCount, refused: refused.length, blank });
        showNotes(o, checked);
        showRefused(refused);
        const cut = cutLines(o, labels, layout);
        if (cut.length > 0) $('summary').textContent += ` ${say('cutSummary', { n: cut.length })}`;
        showCut(cut);
        drawPreview(o.sheet, labels, o.moduleMm, o.firstLabel, size, layout, new Map(o.gtins.map((r) => [r.row, r.lines])));
        if (labels.length > kMaxLabels) {
            $('error').textContent = say('tooManyLabels', { labels: labels.length, most: kMaxLabels });
            return false;
        }
        return true;
    } catch (error) {
        // Nothing shown would be printed: the preview, the counts and the list go with the error.
        $('error').textContent = formError(error.message);
        $('symbol-size').textContent = '';
        $('summary').textContent = '';
        $('preview').replaceChildren();
        showNotes(o ?? { trimmed: 0 }, null);
        showRefused([]);
        showCut([]);
        return false;
    }
}

async function makePdf(event) {
    event.preventDefault();
    if (!refresh()) return;
    const o = options();
    const started = performance.now();
    try {
        const result = await labelSheet(o);
        if (result.labels.length === 0) {
            $('error').textContent = say('noCodes');
            return;
        }
        const file = `itf14-labels-${o.sheet.id}.pdf`;
        const url = URL.createObjectURL(new Blob([result.pdf], { type: 'application/pdf' }));
        const link = document.createElement('a');
        link.href = url;
        link.download = file;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        const refused = allRefused(result.refused, o.notText, o.leads);
        const summary = say('summary', { labels: result.labels.length, sheets: result.sheets, refused: refused.length, blank: result.blank });
        const cut = result.cut.length > 0 ? ` ${say('cutSummary', { n: result.cut.length })}` : '';
        $('summary').textContent = `${summary}${cut} ${say('saved', { file })}`;
        showCut(result.cut);
        document.body.dataset.pdfMilliseconds = String(Math.round(performance.now() - started));
        document.body.dataset.pdfBytes = String(result.pdf.length);
    } catch (error) {
        $('error').textContent = formError(error.message);
    }
}

async function openFile() {
    const file = $('file').files[0];
    if (!file) return;
    $('file-status').textContent = '';
    try {
        state.table = await readTable(file);
        state.fileName = file.name;
        state.column = null;
        state.textColumns = [null, null];
        // A header never holds a code: a first row that does is data.
        state.headerGuessed = firstRowIsData(state.table);
        $('header').checked = !state.headerGuessed;
        $('file-options').hidden = false;
        $('header-option').hidden = false;
        fillColumns();
        $('file-status').textContent = say('fileRead', { file: file.name, rows: state.table.length });
    } catch (error) {
        state.table = null;
        $('file-options').hidden = true;
        $('header-option').hidden = true;
        $('candidates').hidden = true;
        $('text-lines').hidden = true;
        $('file-status').textContent = say('fileError', { file: file.name, reason: error.message });
    }
    refresh();
}

// The ZPL of the same rows, for the thermal printer of the resolution chosen.
function makeZpl() {
    if (!refresh()) return;
    const o = options();
    if (chosenTextColumns().length > 0) {
        $('error').textContent = say('zplNoText');
        return;
    }
    try {
        const result = saveZpl(o);
        if (result.labels.length === 0) {
            $('error').textContent = say('noCodes');
            return;
        }
        $('summary').textContent = say('zplSaved', { file: result.file, labels: result.labels.length });
    } catch (error) {
        $('error').textContent = error.message;
    }
}

fillSheets();
setUpPrinter();
$('form').addEventListener('submit', makePdf);
$('make-zpl').addEventListener('click', makeZpl);
$('form').addEventListener('input', (event) => {
    if (event.target.id === 'codes') {
        // Typing or pasting codes replaces the file's.
        state.table = null;
        $('file-options').hidden = true;
        $('header-option').hidden = true;
        $('candidates').hidden = true;
        $('text-lines').hidden = true;
        $('file-status').textContent = '';
    }
    const textLine = kTextSelects.indexOf(event.target.id);
    if (textLine >= 0) state.textColumns[textLine] = event.target.value === '' ? null : Number(event.target.value);
    if (event.target.id === 'column') {
        // The user's choice, kept when the header box or the language changes.
        state.column = $('column').value === '' ? null : Number($('column').value);
        state.columnAuto = false;
        fillColumns();
    }
    if (event.target.id !== 'file') refresh();
});
$('file').addEventListener('change', openFile);
$('header').addEventListener('change', () => {
    state.headerGuessed = false;
    fillColumns();
    refresh();
});
$('lang-fr').addEventListener('click', () => setLanguage('fr'));
$('lang-en').addEventListener('click', () => setLanguage('en'));
const asked = new URLSearchParams(location.search).get('lang');
setLanguage(asked === 'fr' || asked === 'en' ? asked : navigator.language.toLowerCase().startsWith('fr') ? 'fr' : 'en');
document.body.dataset.ready = 'true';
