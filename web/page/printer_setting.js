// The printer part of the label page: the printer's resolution, bar width reduction and bearer (kept
// between visits in local storage), the thermal label stock, and the ZPL download.
import { labelStocks, zpl } from 'barlab-itf';

const $ = (id) => document.getElementById(id);
const kStorageKey = 'barlab-itf.printer';
const kCustom = 'custom';

// What the visitor chose last time; nothing when storage is off or holds something else.
function remembered() {
    try {
        const saved = JSON.parse(localStorage.getItem(kStorageKey) ?? 'null');
        return saved && typeof saved === 'object' ? saved : {};
    } catch {
        return {};
    }
}

function remember() {
    try {
        localStorage.setItem(kStorageKey, JSON.stringify({ dpi: $('dpi').value, bwr: $('bwr').value, bearer: $('bearer-style').value, stock: $('stock').value, stockWidth: $('stock-width').value, stockLength: $('stock-length').value }));
    } catch {
        // Storage refused (a private window): the setting lasts for this visit.
    }
}

/** Fills the stock list and puts back the setting of the last visit. */
export function setUpPrinter() {
    const select = $('stock');
    for (const s of labelStocks) select.add(new Option(s.id.replace(/^(\d+)x(\d+)(in|mm)$/, '$1 × $2 $3'), s.id));
    select.add(new Option('…', kCustom));
    const saved = remembered();
    if ([...$('dpi').options].some((o) => o.value === saved.dpi)) $('dpi').value = saved.dpi;
    if (/^\d{1,2}$/.test(saved.bwr ?? '')) $('bwr').value = saved.bwr;
    if (saved.bearer === 'frame' || saved.bearer === 'bars') $('bearer-style').value = saved.bearer;
    if ([...select.options].some((o) => o.value === saved.stock)) select.value = saved.stock;
    for (const [id, key] of [['stock-width', 'stockWidth'], ['stock-length', 'stockLength']]) {
        if (/^\d+(\.\d+)?$/.test(saved[key] ?? '')) $(id).value = saved[key];
    }
    showStock();
    for (const id of ['dpi', 'bwr', 'bearer-style', 'stock', 'stock-width', 'stock-length']) $(id).addEventListener('change', () => { showStock(); remember(); });
}

function showStock() {
    $('custom-stock').hidden = $('stock').value !== kCustom;
    $('make-zpl').disabled = $('dpi').value === 'any';
}

/** The bearer style chosen, as labelSheet and zpl take it. */
export function chosenBearerStyle() {
    return $('bearer-style').value;
}

/** The printer setting of the form, as labelSheet and zpl take it. */
export function chosenPrinter() {
    const dpi = $('dpi').value;
    return { dpi: dpi === 'any' ? 'any' : Number(dpi), barReductionDots: Number($('bwr').value) };
}

function chosenStock() {
    if ($('stock').value !== kCustom) return $('stock').value;
    return { widthMm: Number($('stock-width').value), lengthMm: Number($('stock-length').value) };
}

/** The ZPL of the form's rows, saved as a .zpl file; returns what zpl() returned. */
export function saveZpl(options) {
    const result = zpl({ ...options, stock: chosenStock() });
    if (result.labels.length > 0) {
        const url = URL.createObjectURL(new Blob([result.zpl], { type: 'application/octet-stream' }));
        const link = document.createElement('a');
        link.href = url;
        link.download = `itf14-labels-${options.printer.dpi}dpi.zpl`;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
    }
    return { ...result, file: `itf14-labels-${options.printer.dpi}dpi.zpl` };
}
