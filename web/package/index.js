// barlab-itf: the Interleaved 2 of 5 encoder compiled to WebAssembly, sheets of ITF-14 labels
// as PDF and labels in ZPL for thermal printers. Loading this module instantiates the encoder;
// every function below is then synchronous but labelSheet.
export { RefusedError, checkDigit, digitOutline, elements, encode, encodeLine, encodeMany, gtin14, gtin14Line, layOutSymbol, looksLikeGtin13 } from './src/encoder.js';
export { customSheet, sheetById, sheets } from './src/sheets.js';
export { kMaxLabels, kMaxRows, kMaxTextLength } from './src/checks.js';
export { checkModule, checkRows, kModuleRangeMm, labelPlace, labelSheet, textLayout } from './src/label_sheet.js';
export { kMaxTextLines, kTextSizes } from './src/label_text.js';
export { kPrinterDpis } from './src/printer.js';
export { labelStocks, zpl } from './src/zpl.js';
