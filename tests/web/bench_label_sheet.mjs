// labelSheet's time and memory for many labels, and zpl()'s time, each run in a process of its
// own: the peak resident memory over what the loaded package holds, a label at a time.
// Usage: node bench_label_sheet.mjs PACKAGE_INDEX [LABELS...]   (default 1000 10000)
import { execFileSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';

const [indexPath, ...counts] = process.argv.slice(2);
if (process.env.CODBAR_BENCH_CHILD) {
    const pkg = await import(pathToFileURL(indexPath).href);
    const [count, kind, dpi] = [Number(counts[0]), counts[1], counts[2]];
    const gtins = Array.from({ length: count }, (_, i) => String(1000000000000 + i * 7919).slice(0, 13));
    const printer = dpi === 'any' ? undefined : { dpi: Number(dpi) };
    // The package loaded and warmed up on a few labels: what is there before the run.
    await pkg.labelSheet({ gtins: gtins.slice(0, 8), input: 'itf14', sheet: 'avery-l7165', printer });
    global.gc?.();
    const before = process.memoryUsage().rss;
    const started = performance.now();
    let bytes;
    if (kind === 'pdf') bytes = (await pkg.labelSheet({ gtins, input: 'itf14', sheet: 'avery-l7165', printer })).pdf.length;
    else bytes = pkg.zpl({ gtins, input: 'itf14', printer, stock: '4x2in' }).zpl.length;
    const seconds = (performance.now() - started) / 1000;
    const peak = process.resourceUsage().maxRSS * 1024;
    console.log(JSON.stringify({ count, kind, dpi, seconds, bytes, perLabel: Math.max(0, peak - before) / count }));
} else {
    const runs = counts.length > 0 ? counts.map(Number) : [1000, 10000];
    for (const [kind, dpi] of [['pdf', 'any'], ['pdf', '203'], ['zpl', '203']]) {
        for (const count of runs) {
            const out = execFileSync(process.execPath, ['--expose-gc', new URL(import.meta.url).pathname, indexPath, String(count), kind, dpi], {
                env: { ...process.env, CODBAR_BENCH_CHILD: '1' },
                encoding: 'utf8',
            });
            const r = JSON.parse(out);
            console.log(`${kind} ${dpi} dpi, ${r.count} labels: ${r.seconds.toFixed(2)} s, ${(r.bytes / 1024).toFixed(0)} KiB, ${(r.perLabel / 1024).toFixed(1)} KiB of memory a label`);
        }
    }
}
