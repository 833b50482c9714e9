// Writes a font file into an ES module as its deflated bytes in base64 (`export const fontData`),
// for the package: Node and the browsers load it as any module, the label page inlines it.
// Usage: node embed_font.mjs FONT.ttf OUT.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const [font, out] = process.argv.slice(2);
if (!font || !out) {
    console.error('usage: node embed_font.mjs FONT.ttf OUT.mjs');
    process.exit(2);
}
const data = deflateSync(readFileSync(font), { level: 9 }).toString('base64');
writeFileSync(out, `// ${font.split('/').pop()}, deflated, in base64 (made by web/embed_font.mjs).\nexport const fontData = '${data}';\n`);
