// Drives the label page in Debian's Chromium (Playwright, no browser of its own) as a user would:
// opens it from file:// (or from a server on 127.0.0.1 with `served`), pastes the codes or opens a file, chooses the column, the sheet, the
// first label and the module with the keyboard where a user would type, clicks "Make the PDF"
// and saves the download. Prints what the page showed as JSON, one entry a job.
// Usage: node page_driver.mjs PAGE.html JOBS.json
//   a job: { name, lang, text | file, column, textColumns, sheet, firstLabel, moduleMm, input,
//            indicator, printer: { dpi, bwr, stock }, pdf, zpl, screenshot }; a file job also reports what
//            the page chose and asked before the column was chosen (the `column` asked when it is
//            among the file's).
//   With zpl, the ZPL download is saved there and the page is opened again, to show the printer
//   setting it remembers (`remembered`).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

// playwright-core from the page's locked packages (web/node_modules).
const { chromium } = createRequire(new URL('../../web/package.json', import.meta.url))('playwright-core');

const [pagePath, jobsPath] = process.argv.slice(2);
const jobs = JSON.parse(readFileSync(jobsPath, 'utf8'));

function chromiumPath() {
    for (const name of ['chromium', 'chromium-browser']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
        } catch {
            // not this name
        }
    }
    throw new Error('no chromium on PATH');
}

// The page from a web server on the loopback address, for the jobs that ask for one.
async function serve(file) {
    const server = createServer((request, response) => {
        if (new URL(request.url, 'http://localhost').pathname !== '/label-sheets.html') {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { server, url: `http://127.0.0.1:${server.address().port}/label-sheets.html` };
}

const browser = await chromium.launch({ executablePath: chromiumPath(), args: ['--no-sandbox'] });
const results = [];
try {
    for (const job of jobs) {
        const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 1000 }, locale: job.lang === 'fr' ? 'fr-FR' : 'en-US' });
        const page = await context.newPage();
        const errors = [];
        page.on('pageerror', (e) => errors.push(e.message));
        const served = job.served ? await serve(pagePath) : null;
        await page.goto(served ? served.url : pathToFileURL(pagePath).href);
        await page.waitForSelector('body[data-ready="true"]');
        if (job.tabOrder) {
            // The controls a Tab reaches from the start of the page, in order, up to the button.
            const order = [];
            for (let i = 0; i < 40 && order.at(-1) !== 'make'; ++i) {
                await page.keyboard.press('Tab');
                order.push(await page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName));
            }
            // Space on the focused French button switches the language.
            await page.focus('#lang-fr');
            await page.keyboard.press('Space');
            results.push({ name: job.name, tabOrder: order, language: await page.getAttribute('html', 'lang'), pageErrors: errors });
            await context.close();
            continue;
        }
        let columns = [];
        let opened = null;
        if (job.text !== undefined) {
            await page.fill('#codes', job.text);
        } else {
            await page.setInputFiles('#file', job.file, { timeout: 120000 });
            // Read, or said why not.
            await page.waitForFunction(() => document.getElementById('file-status').textContent !== '', null, { timeout: 120000 });
            // The columns the page found and what it said of them; the one asked is chosen when
            // it is among them.
            columns = await page.$$eval('#column option', (options) => options.filter((o) => o.value !== '').map((o) => o.textContent));
            opened = await page.evaluate(() => ({
                column: document.getElementById('column').selectedOptions[0]?.value === '' ? null : document.getElementById('column').selectedOptions[0]?.textContent,
                note: document.getElementById('column-note')?.textContent ?? null,
                header: document.getElementById('header').checked,
                candidates: !document.getElementById('candidates') || document.getElementById('candidates').hidden ? [] : [...document.querySelectorAll('#candidates tbody tr')].map((tr) => [...tr.cells].map((td) => td.textContent)),
                error: document.getElementById('error').textContent,
                status: document.getElementById('file-status').textContent,
            }));
            if (job.column !== undefined && columns.includes(job.column)) await page.selectOption('#column', { label: job.column });
            // The text lines' columns offered (header and first values), and those chosen, by
            // their index in the file.
            opened.textColumns = await page.$$eval('#text-line-1 option', (options) => options.map((o) => o.textContent));
            for (const [i, column] of (job.textColumns ?? []).entries()) await page.selectOption(`#text-line-${i + 1}`, column === null ? '' : String(column));
        }
        if (job.input) await page.check(`#input-${job.input}`);
        if (job.indicator !== undefined) await page.selectOption('#indicator', String(job.indicator));
        await page.selectOption('#sheet', job.sheet);
        if (job.custom) {
            for (const [field, value] of Object.entries(job.custom)) await page.fill(`#c-${field}`, String(value));
        }
        // The first label and the module typed, as from the keyboard.
        await page.focus('#first');
        await page.keyboard.press('Control+A');
        await page.keyboard.type(String(job.firstLabel ?? 1));
        await page.focus('#module');
        await page.keyboard.press('Control+A');
        await page.keyboard.type(String(job.moduleMm ?? 0.495));
        if (job.printer) {
            await page.selectOption('#dpi', String(job.printer.dpi));
            await page.fill('#bwr', String(job.printer.bwr ?? 0));
            await page.dispatchEvent('#bwr', 'change');
            if (job.printer.stock) await page.selectOption('#stock', job.printer.stock);
            if (job.printer.bearer) await page.selectOption('#bearer-style', job.printer.bearer);
        }
        const result = { name: job.name, columns, opened };
        if (job.pdf) {
            // The download, or the error the page shows instead of one (then pdf is null).
            const download = page.waitForEvent('download', { timeout: 120000 }).catch(() => null);
            // Enter on the focused field submits the form.
            await page.keyboard.press('Enter');
            const failed = page
                .waitForFunction(() => document.getElementById('error').textContent !== '', null, { timeout: 120000 })
                .then(() => null)
                .catch(() => null);
            const file = await Promise.race([download, failed]);
            result.pdf = file ? job.pdf : null;
            if (file) {
                await file.saveAs(job.pdf);
                result.milliseconds = Number(await page.getAttribute('body', 'data-pdf-milliseconds'));
            }
        }
        if (job.zpl) {
            const download = page.waitForEvent('download', { timeout: 120000 });
            await page.click('#make-zpl');
            await (await download).saveAs(job.zpl);
            result.zpl = job.zpl;
            result.zplSummary = await page.textContent('#summary');
        }
        result.refused = await page.$$eval('#refused tbody tr', (rows) => rows.map((tr) => ({ row: Number(tr.cells[0].textContent), reason: tr.cells[1].textContent })));
        result.refusedShown = !(await page.$eval('#refused-block', (e) => e.hidden));
        result.cut = await page.$$eval('#cut tbody tr', (rows) => rows.map((tr) => ({ row: Number(tr.cells[0].textContent), line: Number(tr.cells[1].textContent), printed: tr.cells[2].textContent })));
        result.cutShown = !(await page.$eval('#cut-block', (e) => e.hidden));
        result.previewText = await page.$$eval('#preview svg > text', (t) => t.map((e) => e.textContent));
        result.summary = await page.textContent('#summary');
        const text = (id) => page.evaluate((id) => document.getElementById(id)?.textContent ?? null, id);
        result.columnNote = await text('column-note');
        result.notes = { trim: await text('trim-note'), gtin13: await text('gtin13-note') };
        result.refusedMore = await text('refused-more');
        result.error = await page.textContent('#error');
        result.language = await page.getAttribute('html', 'lang');
        result.make = await page.textContent('#make');
        result.previewLabels = await page.$$eval('#preview svg > g', (g) => g.length);
        if (job.screenshot) await page.screenshot({ path: job.screenshot, fullPage: true });
        if (job.zpl) {
            await page.reload();
            await page.waitForSelector('body[data-ready="true"]');
            result.remembered = await page.evaluate(() => ['dpi', 'bwr', 'bearer-style', 'stock'].map((id) => document.getElementById(id).value));
        }
        result.pageErrors = errors;
        result.url = page.url();
        results.push(result);
        await context.close();
        if (served) served.server.close();
    }
} finally {
    await browser.close();
}
console.log(JSON.stringify(results, null, 1));
