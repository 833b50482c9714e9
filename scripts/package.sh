#!/usr/bin/env bash
# Builds the setup program and the portable zip from the Windows build:
#   build/windows/package/Codbar-<version>-win64-setup.exe and Codbar-<version>-win64.zip
# Installs what is missing first (NSIS, fontTools, the MinGW-w64 toolchain, emscripten).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh package

# The label page and the JavaScript package, which both packages carry in web/ (preset wasm).
[ -d web/node_modules ] || (cd web && npm ci --no-audit --no-fund)
cmake --preset wasm
cmake --build --preset wasm --target web

# The C interface's 32-bit DLL, which both packages carry in sdk\ beside the 64-bit one.
cmake --preset windows-x86
cmake --build --preset windows-x86 --target barlab_itf

cmake --preset windows
cmake --build --preset windows --target codbar_packaged_programs
# A package holds only what this run staged.
rm -rf build/windows/package/_CPack_Packages
(cd build/windows && cpack --config CPackConfig.cmake)
ls -l build/windows/package/*.exe build/windows/package/*.zip
