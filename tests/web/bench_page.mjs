// The label page's figures: 1,000 GTINs pasted and made into a PDF in Chromium (five runs, each
// in a fresh page, the time the page measures from the click to the PDF's bytes), and the size of
// the page with its encoder, libraries and fonts.
// Usage: node bench_page.mjs PAGE.html [LABELS] [RUNS]
import { execFileSync } from 'node:child_process';
import { statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const { chromium } = createRequire(new URL('../../web/package.json', import.meta.url))('playwright-core');
const [pagePath, labelsArg, runsArg] = process.argv.slice(2);
const labels = Number(labelsArg ?? 1000);
const runs = Number(runsArg ?? 5);

function gtin13(n) {
    const body = String(4006381000000 + n * 7919).slice(0, 12);
    const sum = [...body].reverse().reduce((s, d, i) => s + Number(d) * (i % 2 === 0 ? 3 : 1), 0);
    return body + ((10 - (sum % 10)) % 10);
}
const text = Array.from({ length: labels }, (_, i) => gtin13(i)).join('\n');

const browser = await chromium.launch({ executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(), args: ['--no-sandbox'] });
const times = [];
let bytes = 0;
try {
    for (let run = 0; run < runs; ++run) {
        const context = await browser.newContext({ acceptDownloads: true });
        const page = await context.newPage();
        const loadStart = Date.now();
        await page.goto(pathToFileURL(pagePath).href);
        await page.waitForSelector('body[data-ready="true"]');
        const loaded = Date.now() - loadStart;
        await page.fill('#codes', text);
        const download = page.waitForEvent('download');
        await page.click('#make');
        await download;
        times.push(Number(await page.getAttribute('body', 'data-pdf-milliseconds')));
        bytes = Number(await page.getAttribute('body', 'data-pdf-bytes'));
        console.log(`run ${run + 1}: page ready in ${loaded} ms, ${labels} labels to PDF in ${times.at(-1)} ms`);
        await context.close();
    }
} finally {
    await browser.close();
}
times.sort((a, b) => a - b);
console.log(`${labels} labels to PDF in the page: median ${times[Math.floor(times.length / 2)]} ms (fastest ${times[0]}, slowest ${times.at(-1)}); the PDF ${(bytes / 1024).toFixed(0)} KiB`);
console.log(`the page: ${(statSync(pagePath).size / 1024).toFixed(0)} KiB in one file`);
