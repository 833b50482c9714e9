#!/usr/bin/env bash
# Benchmarks: the encoder natively (Google Benchmark), itfcode against cat and zint, its images
# against zint's, the JavaScript encoder against JsBarcode and bwip-js, the label page in
# Chromium, labels to ZPL and PDF, then one whole conversion in the window under Wine. Prints the figures that
# docs/building-and-testing.md records.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh test

cmake --preset native >/dev/null
cmake --build --preset native --target encoder_bench
build/native/test-bin/encoder_bench --benchmark_min_time=0.5

# The C interface per call beside the encoder's own function, the Python package on 10^6 GTINs,
# itfcode now beside itfcode before the core move.
cmake --build --preset native --target capi_bench barlab_itf
build/native/test-bin/capi_bench --benchmark_min_time=0.5
python3 scripts/bench_python.py build/native/capi/libbarlab_itf.so.1

cmake --build --preset native --target itfcode
bash scripts/bench_core_move.sh
bash scripts/bench_itfcode.sh
bash scripts/bench_images.sh
bash scripts/bench_verify.sh

# The JavaScript encoder beside JsBarcode's and bwip-js' (npm packages of web/package-lock.json),
# then the label page in Chromium: 1,000 labels to PDF, and the page's size.
[ -d web/node_modules/jsbarcode ] && [ -d web/node_modules/bwip-js ] ||
    (cd web && npm ci --no-audit --no-fund)
cmake --preset wasm >/dev/null
cmake --build --preset wasm
node tests/web/bench_encoder.mjs build/wasm/package
node tests/web/bench_page.mjs build/wasm/page/label-sheets.html 1000 5
# Labels for printers: itfcode to ZPL, the package's labelSheet and zpl() (needs the native
# itfcode built above).
bash scripts/bench_labels.sh

cmake --preset windows >/dev/null
cmake --build --preset windows --target conversion_bench
CODBAR_XVFB=1
source scripts/wine-session.sh
codbar_wine_start
trap codbar_wine_stop EXIT
if [ $# -eq 0 ]; then set -- 14 1000 32766 100000; fi
wine build/windows/test-bin/conversion_bench.exe "$@"
