# The npm tarball as a user gets it: it holds the module, its types, README and licence and no
# build leftovers; unpacked beside pdf-lib it loads in Node and encodes as itfcode does, and a TypeScript program
# that uses the API compiles against its declarations in strict mode.
# Usage: cmake -DTARBALL=... -DNODE=... -DITFCODE=... -DWORK=... -DMODULES=web/node_modules -P check_tarball.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(ARCHIVE_EXTRACT INPUT ${TARBALL} DESTINATION ${WORK})
file(GLOB_RECURSE files RELATIVE ${WORK}/package ${WORK}/package/*)
list(SORT files)
set(expected FONTS-NOTICE.txt LICENSE README.md index.d.ts index.js package.json src/checks.js
             src/encoder.js src/itf_wasm.mjs src/label_font.js src/label_font_data.mjs src/label_sheet.js
             src/label_sheets.js src/label_text.js src/printer.js src/sheets.js src/zpl.js)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "the tarball holds\n  ${files}\nnot\n  ${expected}")
endif()

file(CREATE_LINK ${MODULES} ${WORK}/node_modules SYMBOLIC)
file(WRITE ${WORK}/use.mjs [=[
import { encode, gtin14, labelSheet, sheets } from './package/index.js';
const { pdf, labels } = await labelSheet({ gtins: ['4006381333931'], sheet: sheets[0].id });
console.log(encode(gtin14('4006381333931')), labels.length, pdf.length > 1000);
]=])
execute_process(COMMAND ${NODE} use.mjs WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${ITFCODE} --gtin 4006381333931 OUTPUT_VARIABLE itfcode_out
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${itfcode_out} 1 true")
    message(FATAL_ERROR "the unpacked package did not work: ${status}\n${out}\n${err}")
endif()

file(WRITE ${WORK}/use.ts [=[
import { RefusedError, encode, encodeLine, kMaxLabels, kMaxTextLines, kTextSizes, labelSheet, layOutSymbol, sheets, textLayout, zpl, type FittedLine, type LineResult, type TextLayout } from 'barlab-itf';
const most: number = kMaxLabels;
const thermal: string = zpl({ gtins: ['4006381333931'], printer: { dpi: 203, barReductionDots: 1 }, stock: '4x2in', bearerStyle: 'bars' }).zpl;
const code: string = encode('1234567', { check: true });
const line: LineResult = encodeLine('12a4');
if (line.status === 'refused') { const column: number = line.column; console.log(column); }
const bars: number = layOutSymbol('00012345678905').bars.length;
labelSheet({ gtins: [{ row: 2, text: '96385074' }], sheet: sheets[0], moduleMm: 0.5, printer: { dpi: 300 } }).then(({ pdf, refused }) => {
    const bytes: Uint8Array = pdf;
    for (const r of refused) console.log(r.row, r.reason);
    console.log(bytes.length, code, bars, most, thermal.length, new RefusedError('x', 1) instanceof Error);
});
const layout: TextLayout = textLayout('avery-l7165', 0.495, kMaxTextLines);
const fitted: FittedLine = layout.fit('Jus de pomme');
labelSheet({ gtins: [{ text: '4006381333931', lines: ['Jus de pomme', '12 × 1 l'] }], sheet: 'avery-l7165' }).then(({ cut }) => {
    for (const c of cut) console.log(c.row, c.line, c.printed, fitted.size, layout.baselines[0], kTextSizes.least);
});
]=])
file(WRITE ${WORK}/tsconfig.json [=[
{ "compilerOptions": { "strict": true, "noEmit": true, "module": "nodenext", "moduleResolution": "nodenext",
  "target": "es2022", "paths": { "barlab-itf": ["./package/index.d.ts"] } }, "files": ["use.ts"] }
]=])
execute_process(COMMAND ${NODE} ${MODULES}/typescript/bin/tsc -p tsconfig.json
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "TypeScript refuses the declarations:\n${out}${err}")
endif()
message(STATUS "the tarball holds ${files}; it loads, encodes and type-checks")
