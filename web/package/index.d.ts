// Types of barlab-itf: the Interleaved 2 of 5 encoder (WebAssembly) and sheets of ITF-14 labels.

/** A text the encoder refused, with the reason and the column (from 1; 0 for the whole text) that itfcode gives. */
export class RefusedError extends Error {
    readonly name: 'RefusedError';
    readonly reason: string;
    readonly column: number;
    constructor(reason: string, column: number);
}

/** The longest text any function takes, in characters (itfcode's longest line): a longer one throws a RangeError, or is a refused row or line. */
export const kMaxTextLength: number;
/** The most rows checkRows and labelSheet take: more throw a RangeError. */
export const kMaxRows: number;
/** The most labels in one PDF of labelSheet (what fits in memory while it is made): more reject with a RangeError. */
export const kMaxLabels: number;

/** How a text is checked, as itfcode's options: the digits as given, --check, --itf14, --gtin. */
export type Mode = 'plain' | 'check' | 'itf14' | 'gtin';

export type LineResult =
    | { status: 'blank' }
    | { status: 'encoded'; code: string; digits: string }
    | { status: 'refused'; reason: string; column: number };

/**
 * How encode() and elements() check the digits. Options that contradict each other throw a
 * RangeError, as itfcode's usage errors: `check: true` with a `mode` other than 'check', an
 * `indicator` without mode 'gtin'; a `check` that is no boolean throws a TypeError.
 */
export interface EncodeOptions {
    /** Append the modulo-10 check digit (an odd number of digits): the same as mode 'check'. */
    check?: boolean;
    /** One of itfcode's modes. */
    mode?: Mode;
    /** For mode 'gtin' only: the indicator digit 0-8 before a GTIN-8, -12 or -13. */
    indicator?: number;
}

/** The code string of `digits` for the Barlab ITF fonts: start, one character a pair, stop; '' for ''. Throws RefusedError. */
export function encode(digits: string, options?: EncodeOptions): string;
/**
 * The code strings of many texts at once, checked as `options` say: for each text in order its
 * code string ('' for a blank text), or the RefusedError of a refused one, returned, not thrown.
 */
export function encodeMany(texts: Iterable<string>, options?: EncodeOptions): (string | RefusedError)[];
/** One text checked and encoded as itfcode does a line; throws only for an unknown mode or an indicator without mode 'gtin'. */
export function encodeLine(text: string, mode?: Mode, indicator?: number): LineResult;
/** The modulo-10 check digit (weight 3 on the rightmost digit) of any number of digits. Throws RefusedError. */
export function checkDigit(digits: string): string;
/** 13 digits ending in the GTIN-13 check digit of the twelve before: maybe a GTIN-13, which 'itf14' and 'check' take as digits without one. */
export function looksLikeGtin13(digits: string): boolean;
/** The GTIN-14 of a GTIN-8, -12, -13 or -14 (its check digit verified), behind `indicator` when given, as itfcode --gtin. Throws RefusedError. */
export function gtin14(gtin: string, indicator?: number): string;
/** gtin14 without throwing; `digits` of an encoded result is the GTIN-14. */
export function gtin14Line(gtin: string, indicator?: number): LineResult;
/** The widths in modules (1 narrow, 3 wide) of the bars and spaces, bar first, from start to stop. Throws RefusedError. */
export function elements(digits: string, options?: EncodeOptions): number[];

export interface Rect {
    x: number;
    y: number;
    width: number;
    height: number;
}

export interface SymbolLayout {
    moduleMm: number;
    /** The whole symbol with its light margins, in modules. */
    width: number;
    height: number;
    /** Dark rectangles in modules, x to the right and y downwards from the top left corner. */
    bars: Rect[];
    /** Top, bottom, left, right; none without the frame. */
    bearers: Rect[];
    /** The clear text: digitOutline(digit) scaled by digitScale, its origin at (x, baseline). */
    digits: { digit: string; x: number; baseline: number }[];
    digitScale: number;
    textTop: number;
    textHeight: number;
}

export interface LayoutOptions {
    moduleMm?: number;
    /** An ITF-14 as GS1 asks it (frame, quiet zones, bar height, text); the default. */
    itf14?: boolean;
    bearer?: boolean;
    text?: boolean;
}

/** The geometry of the symbol of an even number of digits (check digit included). Throws RefusedError or RangeError. */
export function layOutSymbol(digits: string, options?: LayoutOptions): SymbolLayout;

export interface OutlineCommand {
    op: 'M' | 'L' | 'C' | 'Z';
    /** [x, y] in font units, y upwards: one for M and L, a cubic's two control points and its end for C. */
    points: [number, number][];
}

/** The OCR-B outline of a digit 0-9, filled with the nonzero rule. */
export function digitOutline(digit: number | string): OutlineCommand[];

/** A label sheet in mm: the page, the first label's top left corner, the label, the pitch, the counts. */
export interface Sheet {
    id: string;
    name: string;
    paper: string;
    pageWidth: number;
    pageHeight: number;
    left: number;
    top: number;
    labelWidth: number;
    labelHeight: number;
    pitchX: number;
    pitchY: number;
    columns: number;
    rows: number;
}

export type SheetFields = Omit<Sheet, 'id' | 'name' | 'paper'> & { name?: string };

/** The label sheets offered (A4 and US Letter sheets that hold an ITF-14 label). */
export const sheets: readonly Sheet[];
export function sheetById(id: string): Sheet | undefined;
/** A custom sheet, checked: a RangeError names the field that is wrong. */
export function customSheet(fields: SheetFields | Record<keyof SheetFields, number | string>): Sheet;

/** The modules in mm: GS1's 0.495 (least and usual) to 1.016; down to 0.25 with `gs1Limits: false`. */
export const kModuleRangeMm: { readonly least: number; readonly usual: number; readonly most: number; readonly leastWithoutGs1Limits: number };

/** The resolutions a printer may be given, in dots an inch: thermal label printers (203, 300) and lasers (600). */
export const kPrinterDpis: readonly [203, 300, 600];

/**
 * The printer a label goes to. With a dpi the module is a whole number of its dots (raised to the next dot under GS1's 0.495 mm)
 * and every edge falls on its dot grid when the page is printed at 100 %; 'any' (the default) keeps the exact geometry, for a
 * printer not known.
 */
export interface Printer {
    dpi?: 203 | 300 | 600 | 'any';
    /** Taken off every bar, in the printer's dots (half at each edge, the odd dot at the right), for ink or toner spread; needs a dpi. */
    barReductionDots?: number;
}

export interface ModuleOptions {
    /** false: allow modules under GS1's 0.495 mm, down to 0.25 mm, as itfcode --no-gs1-limits. true by default. */
    gs1Limits?: boolean;
    /** The size is the one printed on this printer (checkModule). */
    printer?: Printer;
}

/** The size in mm of the ITF-14 at `moduleMm`, or a RangeError: a module under GS1's minimum (unless `gs1Limits` is false), or one too large, naming the modules that fit the sheet's labels. */
export function checkModule(sheet: string | Sheet | SheetFields, moduleMm: number, options?: ModuleOptions): { width: number; height: number };

/**
 * A row: its code, or the code with its row number and up to `kMaxTextLines` text lines printed
 * above the symbol. A line that is no string, or holds a character the labels' font lacks, refuses
 * its row; `lines` that is no array, or longer, throws.
 */
export type Row = string | { row?: number; text: string; lines?: string[] };

/** The most text lines a label carries: 2. */
export const kMaxTextLines: number;
/** The text lines' sizes in pt: 10 at most, 6 at least, in steps of 0.5. */
export const kTextSizes: { readonly most: number; readonly least: number; readonly step: number };

/** A text line as printed: the text (cut, with "…", when it does not fit at 6 pt), its size in pt and width in mm. */
export interface FittedLine {
    text: string;
    size: number;
    width: number;
    cut: boolean;
}

/** Where the text lines and the symbol go on a label, in pt and mm from its top left corner, as labelSheet draws them. */
export interface TextLayout {
    /** The sheet's line size: the largest at which the lines fit above the symbol (10 pt at most). */
    size: number;
    /** The symbol's top (its bearer) below the label's top. */
    symbolTop: number;
    /** The widest a line may be, centred across the label. */
    width: number;
    /** Each line's baseline below the label's top. */
    baselines: number[];
    /** A line fitted as labelSheet fits it; a RangeError names a character the font lacks. */
    fit(text: string): FittedLine;
}

/** The layout of `lineCount` text lines (0 to 2) with the symbol: a RangeError when the label has no room for them at 6 pt. */
export function textLayout(sheet: string | Sheet | SheetFields, moduleMm: number, lineCount: number, options?: ModuleOptions): TextLayout;

export interface Refusal {
    row: number;
    column: number;
    /** The reason as itfcode words it, e.g. "'O' is not a digit 0-9" (at `column` 6); a value that is no string is refused with the workbook's "Not text: type the GTIN as text (…)". */
    reason: string;
}

export interface RowOptions {
    /** 'gtin' (the default): GTIN-8, -12, -13 or -14 as itfcode --gtin; 'itf14': 13 digits or 14 with the check digit, as itfcode --itf14. */
    input?: 'gtin' | 'itf14';
    indicator?: number;
}

/** The GTIN-14 of every accepted row, in order, the rows refused and the count of blank rows. */
export function checkRows(gtins: Row[], options?: RowOptions): { labels: { row: number; gtin14: string }[]; refused: Refusal[]; blank: number };

/** Where label `index` (from 0, the skipped positions included) goes: its sheet (from 0) and its top left corner in mm. */
export function labelPlace(sheet: Sheet, index: number): { page: number; x: number; y: number };

export interface LabelSheetOptions extends RowOptions, ModuleOptions {
    gtins: Row[];
    /** The id of one of `sheets`, or a custom sheet's dimensions. */
    sheet: string | Sheet | SheetFields;
    /** The module in mm, 0.495 (GS1's minimum, the default) to 1.016; from 0.25 with `gs1Limits: false`. */
    moduleMm?: number;
    /** The first free label position on the first sheet, from 1 (top left, row by row). */
    firstLabel?: number;
    /** The PDF's title. */
    title?: string;
    /** The printer the sheet is printed on: its dpi puts every bar on its dot grid. */
    printer?: Printer;
    /** 'frame' (the default): the full bearer frame; 'bars': its top and bottom bars only, which GS1 allows on labels. */
    bearerStyle?: 'frame' | 'bars';
}

export interface LabelSheetResult {
    /** The PDF's bytes. */
    pdf: Uint8Array;
    refused: Refusal[];
    labels: { row: number; gtin14: string }[];
    blank: number;
    sheets: number;
    /** The text lines cut to fit at 6 pt (line from 1), with the text as printed, ending in "…". */
    cut: { row: number; line: number; printed: string }[];
}

/**
 * A PDF of ITF-14 labels, one for each accepted row, in order, with the rows' text lines above the symbols. Rejects with a RangeError
 * for a sheet, module or position that cannot be used, or a label with no room for the text lines at 6 pt.
 */
export function labelSheet(options: LabelSheetOptions): Promise<LabelSheetResult>;

/** A roll of thermal labels: the width across the print head and the length along the feed, in mm. */
export interface LabelStock {
    id: string;
    widthMm: number;
    lengthMm: number;
}

/** The stocks offered by id: 4x6in, 4x2in, 100x150mm, 100x50mm. */
export const labelStocks: readonly LabelStock[];

export interface ZplOptions extends RowOptions {
    gtins: Row[];
    /** The printer: its dpi (203, 300 or 600) is needed, as ZPL is drawn in its dots. */
    printer: Printer & { dpi: 203 | 300 | 600 };
    /** An id of `labelStocks` (default '4x6in') or a size of one's own. */
    stock?: string | { widthMm: number; lengthMm: number };
    /** The module in mm, made whole dots: 0.495 (the default) to 1.016; from 0.25 with `gs1Limits: false`. */
    moduleMm?: number;
    gs1Limits?: boolean;
    /** 'frame' (the default) or 'bars': the top and bottom bearer bars only. */
    bearerStyle?: 'frame' | 'bars';
}

/**
 * ZPL for a thermal printer: one ^XA...^XZ label for each accepted row, sized to the stock (^PW, ^LL), the symbol centred, its bars
 * and frame as ^GB boxes in whole dots and its clear text a ^GF picture, dot for dot as itfcode --png and --zpl draw it. Send the
 * text to the printer as it is (raw). Throws a RangeError for a setting that cannot be used, a symbol larger than the label, or rows
 * with text lines (drawn in the PDF only).
 */
export function zpl(options: ZplOptions): { zpl: string; refused: Refusal[]; labels: { row: number; gtin14: string }[]; blank: number };
