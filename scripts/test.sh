#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the encoder natively (also
# under AddressSanitizer and UBSan), the font, the JavaScript package and the label page, and the
# Windows program's tests through Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh test

cmake --preset native
cmake --build --preset native
ctest --preset native

# The encoder for JavaScript, its npm package and the label page (emscripten; the npm packages of
# web/package-lock.json), tested against the native itfcode built above and in Chromium. Before
# the Windows build, whose packages carry the page and the package.
(cd web && npm ci --no-audit --no-fund)
cmake --preset wasm
cmake --build --preset wasm
ctest --preset wasm

cmake --preset native-sanitize
cmake --build --preset native-sanitize --target encoder_test line_reader_test gtin_test image_test \
    csv_reader_test decoding_and_buffers_test csv_fields_dump itfcode capi_test capi_threads_test \
    no_unnamed_files named_through_proc
ctest --preset native-sanitize -R '^(Symbology|CheckDigit|EncodeITF|EncodeDigits|EncodeRun|itfcode\.|image\.|capi\.)'

# Coverage-guided fuzzing with Clang's libFuzzer: the encoder for CODBAR_FUZZ_SECONDS (60), and
# beside it itfcode's line reader, CSV reader, UTF-16 input and option parser for
# CODBAR_CLI_FUZZ_SECONDS (30) each, side by side, so that the whole takes about a minute.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz -j 4

# The C interface's 32-bit DLL, for 32-bit Office: its file is checked (exports, __stdcall,
# hardening), as no 32-bit Wine runs here. Before the Windows build, whose packages carry it.
cmake --preset windows-x86
cmake --build --preset windows-x86
ctest --preset windows-x86

cmake --preset windows
cmake --build --preset windows
# The setup program and the zip, which the packaging tests below install under Wine.
bash scripts/package.sh

# Tests of the window need a display and a Wine prefix at 96 dpi; Xvfb gives both a clean start.
CODBAR_XVFB=1
source scripts/wine-session.sh
codbar_wine_start
trap codbar_wine_stop EXIT
ctest --preset windows
