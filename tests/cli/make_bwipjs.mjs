// Draws bwip-js' ITF-14 of 1234567890123 as a PNG, 4 pixels a module, for itfcode check's tests.
// Usage: node make_bwipjs.mjs WEB_DIR OUT.png [HEIGHT_MM]  (bwip-js from WEB_DIR/node_modules)
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [, , web, out, height] = process.argv;
const bwipjs = createRequire(join(web, 'package.json'))('bwip-js');
const options = { bcid: 'itf14', text: '1234567890123', scale: 4, includetext: true };
if (height) options.height = Number(height);
writeFileSync(out, await bwipjs.toBuffer(options));
