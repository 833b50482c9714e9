// Prints the package's label sheets as JSON, for the Python tests.
// Usage: node dump_sheets.mjs PACKAGE_INDEX
import { pathToFileURL } from 'node:url';

const { sheets } = await import(pathToFileURL(process.argv[2]).href);
console.log(JSON.stringify(sheets, null, 1));
