// Bundles the label page into one HTML file: its script (the package, the encoder's WebAssembly
// and the labels' font inlined, pdf-lib, papaparse, read-excel-file) and its style go inside the page, so that it
// works opened from a folder (file://), where a browser loads no module from a file.
// Usage: node build_page.mjs PACKAGE_DIR OUT.html
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const [packageArg, outArg] = process.argv.slice(2);
if (!packageArg || !outArg) {
    console.error('usage: node build_page.mjs PACKAGE_DIR OUT.html');
    process.exit(2);
}
const [packageDir, out] = [resolve(packageArg), resolve(outArg)];
const pageDir = join(dirname(fileURLToPath(import.meta.url)), 'page');

const bundle = await esbuild.build({
    entryPoints: [join(pageDir, 'main.js')],
    bundle: true,
    format: 'esm',
    minify: true,
    write: false,
    target: ['chrome100', 'firefox100', 'safari15'],
    // The standard fonts' metrics are left out: see page/no_standard_fonts.js.
    alias: { 'barlab-itf': join(packageDir, 'index.js'), '@pdf-lib/standard-fonts': join(pageDir, 'no_standard_fonts.js') },
    legalComments: 'eof',
    logLevel: 'warning',
    metafile: true,
});
const script = bundle.outputFiles[0].text;
const style = await readFile(join(pageDir, 'page.css'), 'utf8');
const html = await readFile(join(pageDir, 'index.html'), 'utf8');
// A "</script" inside the bundle would end the element early.
const inlineScript = script.replace(/<\/(script)/gi, '<\\/$1');
const page = html
    .replace('<link rel="stylesheet" href="page.css">', () => `<style>\n${style}</style>`)
    .replace('<script type="module" src="main.js"></script>', () => `<script type="module">\n${inlineScript}</script>`);
if (page === html) throw new Error('index.html has lost its style or script placeholder');
await mkdir(dirname(out), { recursive: true });
await writeFile(out, page);
// What the page is made of: the bytes each npm package, the encoder module and the page's own
// code take in the bundle.
const parts = new Map();
for (const [input, { bytesInOutput }] of Object.entries(Object.values(bundle.metafile.outputs)[0].inputs)) {
    const name = input.match(/node_modules\/((?:@[^/]+\/)?[^/]+)/)?.[1] ?? (input.endsWith('itf_wasm.mjs') ? 'encoder (WebAssembly inlined)' : input.includes('/package/') ? 'barlab-itf' : 'page');
    parts.set(name, (parts.get(name) ?? 0) + bytesInOutput);
}
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
const sizes = [...parts].sort((a, b) => b[1] - a[1]).map(([name, n]) => `${name} ${kib(n)}`);
console.log(`${out}: ${kib(Buffer.byteLength(page))} (${sizes.join(', ')}, style and markup ${kib(Buffer.byteLength(page) - script.length)})`);
