// The JavaScript encoder against JsBarcode's and bwip-js' ITF-14 encoders, in one run of Node:
// 10,000 random GTIN-14s, each function over the whole list several times, the median time a call.
// Ours: encode() (the code string), encodeMany() (the list in one call), elements() (the bars and
// spaces, which is what the other two give: JsBarcode a string of modules, bwip-js the widths).
// Usage: node bench_encoder.mjs PACKAGE_DIR [rounds]   (web/node_modules holds the peers)
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [packageDir, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 15);
const itf = await import(pathToFileURL(path.resolve(packageDir, 'index.js')).href);
const require = createRequire(import.meta.url);
const webModules = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../web/node_modules');
const ITF14 = require(path.join(webModules, 'jsbarcode/bin/barcodes/ITF/ITF14.js')).default;
const bwipjs = (await import(pathToFileURL(path.join(webModules, 'bwip-js/dist/bwip-js-node.mjs')).href)).default;

// Random GTIN-14s with their check digits (a fixed seed, so every run takes the same list).
let seed = 20261225;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const gtins = [];
for (let i = 0; i < 10000; ++i) {
    let body = '';
    for (let k = 0; k < 13; ++k) body += Math.floor(random() * 10);
    gtins.push(body + itf.checkDigit(body));
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// Nanoseconds a text: the median of `rounds` passes over the list, after two to warm up.
function measure(pass) {
    const times = [];
    let keep = 0;
    for (let r = 0; r < rounds + 2; ++r) {
        const start = process.hrtime.bigint();
        keep += pass();
        const ns = Number(process.hrtime.bigint() - start);
        if (r >= 2) times.push(ns / gtins.length);
    }
    if (keep === 0) throw new Error('nothing encoded');
    return median(times);
}

const results = [
    ['barlab-itf encode()', () => { let n = 0; for (const g of gtins) n += itf.encode(g, { mode: 'itf14' }).length; return n; }],
    ['barlab-itf encodeMany()', () => itf.encodeMany(gtins, { mode: 'itf14' }).length],
    ['barlab-itf elements()', () => { let n = 0; for (const g of gtins) n += itf.elements(g, { mode: 'itf14' }).length; return n; }],
    ['JsBarcode ITF14 encode()', () => { let n = 0; for (const g of gtins) n += new ITF14(g, {}).encode().data.length; return n; }],
    ['bwip-js raw itf14', () => { let n = 0; for (const g of gtins) n += bwipjs.raw({ bcid: 'itf14', text: g })[0].sbs.length; return n; }],
].map(([name, pass]) => [name, measure(pass)]);

const ours = results[0][1];
console.log(`== ${gtins.length} GTIN-14s, median of ${rounds} passes, Node ${process.versions.node}`);
for (const [name, ns] of results) {
    console.log(`${name.padEnd(26)} ${(ns / 1000).toFixed(3).padStart(8)} µs a text  ${(ns / ours).toFixed(2).padStart(7)} x encode()`);
}
