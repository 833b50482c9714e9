// labelSheet's time and memory for many labels, without and with two text lines a label (a
// product's name, one in ten cut to fit, and a quantity), and zpl()'s time, each run in a process
// of its own: the peak resident memory over what the loaded package holds, a label at a time.
// Usage: node bench_label_sheet.mjs PACKAGE_INDEX [LABELS...]   (default 1000 10000)
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';

const [indexPath, ...counts] = process.argv.slice(2);
if (process.env.CODBAR_BENCH_CHILD) {
    const pkg = await import(pathToFileURL(indexPath).href);
    const [count, kind, dpi] = [Number(counts[0]), counts[1], counts[2]];
    const gtins = Array.from({ length: count }, (_, i) => String(1000000000000 + i * 7919).slice(0, 13));
    const printer = dpi === 'any' ? undefined : { dpi: Number(dpi) };
    const name = (i) => (i % 10 === 0 ? `Jus de pomme bio trouble de Normandie, pressé et mis en bouteille à la ferme, carton n° ${i} de douze bouteilles` : `Jus de pomme bio n° ${i}`);
    const rows = kind === 'pdf+text' ? gtins.map((text, i) => ({ text, lines: [name(i), `${1 + (i % 12)} × 1 l`] })) : gtins;
    // The package loaded and warmed up on a few labels: what is there before the run.
    await pkg.labelSheet({ gtins: gtins.slice(0, 8), input: 'itf14', sheet: 'avery-l7165', printer });
    global.gc?.();
    const before = process.memoryUsage().rss;
    const started = performance.now();
    let bytes;
    if (kind !== 'zpl') bytes = (await pkg.labelSheet({ gtins: rows, input: 'itf14', sheet: 'avery-l7165', printer })).pdf.length;
    else bytes = pkg.zpl({ gtins, input: 'itf14', printer, stock: '4x2in' }).zpl.length;
    const seconds = (performance.now() - started) / 1000;
    const peak = process.resourceUsage().maxRSS * 1024;
    console.log(JSON.stringify({ count, kind, dpi, seconds, bytes, perLabel: Math.max(0, peak - before) / count }));
} else {
    const runs = counts.length > 0 ? counts.map(Number) : [1000, 10000];
    for (const [kind, dpi] of [['pdf', 'any'], ['pdf+text', 'any'], ['pdf', '203'], ['pdf+text', '203'], ['zpl', '203']]) {
        for (const count of runs) {
            const child = (flags) =>
                JSON.parse(
                    execFileSync(process.execPath, ['--expose-gc', ...flags, new URL(import.meta.url).pathname, indexPath, String(count), kind, dpi], {
                        env: { ...process.env, CODBAR_BENCH_CHILD: '1' },
                        encoding: 'utf8',
                    }),
                );
            const r = child([]);
            // Node grows its young generation up to some 48 MB while a PDF is made, 5 KiB a label
            // of 10,000 that no label keeps: held at 1 MB, the peak is what the labels hold.
            const held = kind === 'zpl' ? '' : `, ${(child(['--max-semi-space-size=1']).perLabel / 1024).toFixed(1)} KiB with a young generation of 1 MB`;
            console.log(`${kind} ${dpi} dpi, ${r.count} labels: ${r.seconds.toFixed(2)} s, ${(r.bytes / 1024).toFixed(0)} KiB, ${(r.perLabel / 1024).toFixed(1)} KiB of memory a label${held}`);
        }
    }
}
