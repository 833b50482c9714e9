// The label page: a face on the package's labelSheet. It reads the codes, the sheet and the
// module from the form, shows the first sheet as it will print, and saves the PDF.
import { checkModule, checkRows, customSheet, digitOutline, labelPlace, labelSheet, layOutSymbol, sheets } from 'barlab-itf';

import { chosenPrinter, saveZpl, setUpPrinter } from './printer_setting.js';
import { columnNames, columnRows, likelyColumn, pastedRows, readTable } from './read_rows.js';
import { texts } from './texts.js';

const $ = (id) => document.getElementById(id);
const kCustom = 'custom';
const kCustomFields = ['pageWidth', 'pageHeight', 'left', 'top', 'labelWidth', 'labelHeight', 'pitchX', 'pitchY', 'columns', 'rows'];

const state = { language: 'en', table: null, fileName: '' };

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

function fillColumns() {
    const header = $('header').checked;
    const names = columnNames(state.table, header);
    const select = $('column');
    const previous = select.value;
    select.replaceChildren(...names.map((name, i) => new Option(name ?? say('columnName', { n: String.fromCharCode(65 + (i % 26)) + (i >= 26 ? Math.floor(i / 26) : '') }), String(i))));
    select.value = previous !== '' && Number(previous) < names.length ? previous : String(likelyColumn(names));
}

// The rows to check and the rows of a workbook whose cell holds no text (refused by the page).
function currentRows() {
    if (state.table) return columnRows(state.table, Number($('column').value), $('header').checked);
    return { rows: pastedRows($('codes').value), notText: [] };
}

function options() {
    const indicator = $('indicator').value;
    const { rows, notText } = currentRows();
    return {
        gtins: rows,
        notText,
        sheet: chosenSheet(),
        moduleMm: Number($('module').value),
        firstLabel: Number($('first').value),
        input: document.querySelector('input[name="input"]:checked').value,
        indicator: indicator === '' ? undefined : Number(indicator),
        printer: chosenPrinter(),
    };
}

// The rows the encoder refused and those whose cell holds no text, in the order of the rows.
function allRefused(refused, notText) {
    const mine = notText.map(({ row }) => ({ row, reason: say('notText') }));
    return [...refused, ...mine].sort((a, b) => a.row - b.row);
}

function showRefused(refused) {
    const body = $('refused').tBodies[0];
    body.replaceChildren(
        ...refused.map(({ row, reason }) => {
            const tr = document.createElement('tr');
            for (const text of [String(row), reason]) tr.appendChild(document.createElement('td')).textContent = text;
            return tr;
        }),
    );
    $('refused-block').hidden = refused.length === 0;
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
function drawPreview(sheet, labels, moduleMm, firstLabel, size) {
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
        const y0 = place.y + (sheet.labelHeight - size.height) / 2;
        const g = svgElement('g', { transform: `translate(${x0} ${y0}) scale(${moduleMm})`, fill: '#000' });
        for (const r of [...layout.bars, ...layout.bearers]) g.appendChild(svgElement('rect', r));
        for (const d of layout.digits) {
            const s = layout.digitScale;
            g.appendChild(svgElement('path', { d: digitPaths[d.digit], transform: `matrix(${s} 0 0 ${-s} ${d.x} ${d.baseline})` }));
        }
        svg.appendChild(g);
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
        const perSheet = o.sheet.columns * o.sheet.rows;
        $('first').max = String(perSheet);
        if (!(Number.isInteger(o.firstLabel) && o.firstLabel >= 1 && o.firstLabel <= perSheet)) {
            throw new RangeError(`firstLabel: a position from 1 to ${perSheet} on this sheet, not ${$('first').value}`);
        }
        const size = checkModule(o.sheet, o.moduleMm, o);
        $('symbol-size').textContent = say('symbolSize', { w: size.width.toFixed(1), h: size.height.toFixed(1) });
        const checked = checkRows(o.gtins, o);
        const { labels, blank } = checked;
        const refused = allRefused(checked.refused, o.notText);
        const sheetCount = labels.length === 0 ? 0 : Math.floor((o.firstLabel - 1 + labels.length - 1) / perSheet) + 1;
        $('summary').textContent = say('summary', { labels: labels.length, sheets: sheetCount, refused: refused.length, blank });
        showRefused(refused);
        drawPreview(o.sheet, labels, o.moduleMm, o.firstLabel, size);
        return true;
    } catch (error) {
        // Nothing shown would be printed: the preview, the counts and the list go with the error.
        $('error').textContent = error.message;
        $('symbol-size').textContent = '';
        $('summary').textContent = '';
        $('preview').replaceChildren();
        showRefused([]);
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
        const refused = allRefused(result.refused, o.notText);
        const summary = say('summary', { labels: result.labels.length, sheets: result.sheets, refused: refused.length, blank: result.blank });
        $('summary').textContent = `${summary} ${say('saved', { file })}`;
        document.body.dataset.pdfMilliseconds = String(Math.round(performance.now() - started));
        document.body.dataset.pdfBytes = String(result.pdf.length);
    } catch (error) {
        $('error').textContent = error.message;
    }
}

async function openFile() {
    const file = $('file').files[0];
    if (!file) return;
    $('file-status').textContent = '';
    try {
        state.table = await readTable(file);
        state.fileName = file.name;
        $('file-options').hidden = false;
        $('header-option').hidden = false;
        fillColumns();
        $('file-status').textContent = say('fileRead', { file: file.name, rows: state.table.length });
    } catch (error) {
        state.table = null;
        $('file-options').hidden = true;
        $('header-option').hidden = true;
        $('file-status').textContent = say('fileError', { file: file.name, reason: error.message });
    }
    refresh();
}

// The ZPL of the same rows, for the thermal printer of the resolution chosen.
function makeZpl() {
    if (!refresh()) return;
    const o = options();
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
        $('file-status').textContent = '';
    }
    if (event.target.id !== 'file') refresh();
});
$('file').addEventListener('change', openFile);
$('header').addEventListener('change', () => {
    fillColumns();
    refresh();
});
$('lang-fr').addEventListener('click', () => setLanguage('fr'));
$('lang-en').addEventListener('click', () => setLanguage('en'));
const asked = new URLSearchParams(location.search).get('lang');
setLanguage(asked === 'fr' || asked === 'en' ? asked : navigator.language.toLowerCase().startsWith('fr') ? 'fr' : 'en');
document.body.dataset.ready = 'true';
