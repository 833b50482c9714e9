// The labels' text font (Label Text Sans, DejaVu Sans cut down at build time: resources/
// LabelTextSans.ttf), read from its TrueType tables, and embedded in a PDF as a subset of the
// glyphs drawn: a Type 0 font of glyph ids (Identity-H), its widths and a ToUnicode map, so that a
// PDF reader finds the text as it was given. pdf-lib's own embedder needs fontkit, which would
// more than double the size of the label page; a font of 555 glyphs needs no more than this.
import pako from 'pako';
import { PDFString } from 'pdf-lib';

import { fontData } from './label_font_data.mjs';

function tables(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const found = new Map();
    const count = view.getUint16(4);
    for (let i = 0; i < count; ++i) {
        const at = 12 + 16 * i;
        const tag = String.fromCharCode(...bytes.subarray(at, at + 4));
        found.set(tag, { offset: view.getUint32(at + 8), length: view.getUint32(at + 12) });
    }
    const table = (tag) => {
        const t = found.get(tag);
        if (!t) throw new Error(`the label font has no ${tag} table`);
        return { view: new DataView(bytes.buffer, bytes.byteOffset + t.offset, t.length), bytes: bytes.subarray(t.offset, t.offset + t.length) };
    };
    return { tags: [...found.keys()], table };
}

// The cmap's Windows Unicode (BMP) subtable, format 4, as a Map from code point to glyph id.
function readCmap(cmap) {
    const v = cmap.view;
    let offset = -1;
    for (let i = 0; i < v.getUint16(2); ++i) {
        const platform = v.getUint16(4 + 8 * i);
        const encoding = v.getUint16(6 + 8 * i);
        if (platform === 3 && encoding === 1) offset = v.getUint32(8 + 8 * i);
    }
    if (offset < 0 || v.getUint16(offset) !== 4) throw new Error('the label font has no Unicode cmap of format 4');
    const segments = v.getUint16(offset + 6) / 2;
    const ends = offset + 14;
    const starts = ends + 2 * segments + 2;
    const deltas = starts + 2 * segments;
    const ranges = deltas + 2 * segments;
    const map = new Map();
    for (let s = 0; s < segments; ++s) {
        const end = v.getUint16(ends + 2 * s);
        const start = v.getUint16(starts + 2 * s);
        const delta = v.getInt16(deltas + 2 * s);
        const range = v.getUint16(ranges + 2 * s);
        for (let c = start; c <= end && c !== 0xffff; ++c) {
            const glyph = range === 0 ? (c + delta) & 0xffff : v.getUint16(ranges + 2 * s + range + 2 * (c - start));
            if (glyph !== 0) map.set(c, range === 0 ? glyph : (glyph + delta) & 0xffff);
        }
    }
    return map;
}

/** The font as the fitting and the drawing use it. */
class LabelFont {
    constructor(bytes) {
        this.bytes = bytes;
        const { tags, table } = tables(bytes);
        this.tags = tags;
        this.table = table;
        const head = table('head').view;
        this.unitsPerEm = head.getUint16(18);
        this.bbox = [head.getInt16(36), head.getInt16(38), head.getInt16(40), head.getInt16(42)];
        this.longLoca = head.getInt16(50) === 1;
        const hhea = table('hhea').view;
        this.ascent = hhea.getInt16(4);
        this.descent = hhea.getInt16(6);
        const metrics = hhea.getUint16(34);
        this.glyphCount = table('maxp').view.getUint16(4);
        const hmtx = table('hmtx').view;
        this.advances = new Uint16Array(this.glyphCount);
        for (let g = 0; g < this.glyphCount; ++g) this.advances[g] = hmtx.getUint16(4 * Math.min(g, metrics - 1));
        const os2 = table('OS/2').view;
        this.capHeight = os2.getUint16(0) >= 2 ? os2.getInt16(88) : this.ascent;
        this.glyphOf = readCmap(table('cmap'));
        // The first character of each glyph, for the ToUnicode map.
        this.charOf = new Map();
        for (const [c, g] of [...this.glyphOf].sort((a, b) => a[0] - b[0])) if (!this.charOf.has(g)) this.charOf.set(g, c);
    }

    // The glyph's outline bytes and the glyphs a composite one is made of.
    glyph(id) {
        const loca = this.table('loca').view;
        const at = (g) => (this.longLoca ? loca.getUint32(4 * g) : 2 * loca.getUint16(2 * g));
        const start = at(id);
        const data = this.table('glyf').bytes.subarray(start, at(id + 1));
        const parts = [];
        if (data.length > 0 && new DataView(data.buffer, data.byteOffset, data.length).getInt16(0) < 0) {
            const v = new DataView(data.buffer, data.byteOffset, data.length);
            for (let p = 10, more = true; more; ) {
                const flags = v.getUint16(p);
                parts.push(v.getUint16(p + 2));
                p += 4 + (flags & 0x1 ? 4 : 2) + (flags & 0x8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0);
                more = (flags & 0x20) !== 0;
            }
        }
        return { data, parts };
    }

    /**
     * The font with only `used` glyphs (and .notdef, and the parts of composite ones) keeping
     * their outlines: the same glyph ids, every other glyph empty. Tables in tag order, each
     * 4-byte aligned, with their checksums and the head's adjustment.
     */
    subset(used) {
        const keep = new Set([0, ...used]);
        for (const g of [...keep]) for (const part of this.glyph(g).parts) keep.add(part);
        const outlines = [];
        let glyfLength = 0;
        const loca = new DataView(new ArrayBuffer(4 * (this.glyphCount + 1)));
        for (let g = 0; g < this.glyphCount; ++g) {
            loca.setUint32(4 * g, glyfLength);
            if (!keep.has(g)) continue;
            const { data } = this.glyph(g);
            outlines.push({ at: glyfLength, data });
            glyfLength += (data.length + 3) & ~3;
        }
        loca.setUint32(4 * this.glyphCount, glyfLength);
        const glyf = new Uint8Array(glyfLength);
        for (const { at, data } of outlines) glyf.set(data, at);
        const head = this.table('head').bytes.slice();
        const headView = new DataView(head.buffer);
        headView.setUint32(8, 0);
        headView.setInt16(50, 1);
        const replaced = { glyf, loca: new Uint8Array(loca.buffer), head };
        const tags = this.tags.filter((t) => ['OS/2', 'cmap', 'glyf', 'head', 'hhea', 'hmtx', 'loca', 'maxp', 'name', 'post'].includes(t)).sort();
        const bodies = tags.map((t) => replaced[t] ?? this.table(t).bytes);
        let size = 12 + 16 * tags.length;
        for (const b of bodies) size += (b.length + 3) & ~3;
        const out = new Uint8Array(size);
        const v = new DataView(out.buffer);
        let shift = 0;
        while (1 << (shift + 1) <= tags.length) shift += 1;
        v.setUint32(0, 0x00010000);
        v.setUint16(4, tags.length);
        v.setUint16(6, 16 << shift);
        v.setUint16(8, shift);
        v.setUint16(10, 16 * (tags.length - (1 << shift)));
        let offset = 12 + 16 * tags.length;
        let headOffset = 0;
        tags.forEach((tag, i) => {
            const body = bodies[i];
            out.set(body, offset);
            for (let k = 0; k < 4; ++k) out[12 + 16 * i + k] = tag.charCodeAt(k);
            v.setUint32(12 + 16 * i + 4, checksum(out, offset, body.length));
            v.setUint32(12 + 16 * i + 8, offset);
            v.setUint32(12 + 16 * i + 12, body.length);
            if (tag === 'head') headOffset = offset;
            offset += (body.length + 3) & ~3;
        });
        v.setUint32(headOffset + 8, (0xb1b0afba - checksum(out, 0, out.length)) >>> 0);
        return out;
    }
}

function checksum(bytes, offset, length) {
    let sum = 0;
    for (let i = 0; i < length; i += 4) {
        const word = ((bytes[offset + i] << 24) | ((bytes[offset + i + 1] ?? 0) << 16) | ((bytes[offset + i + 2] ?? 0) << 8) | (bytes[offset + i + 3] ?? 0)) >>> 0;
        sum = (sum + word) >>> 0;
    }
    return sum;
}

let loaded = null;
/** The labels' text font, read once. */
export function labelFont() {
    if (loaded === null) {
        const packed = atob(fontData);
        const bytes = new Uint8Array(packed.length);
        for (let i = 0; i < packed.length; ++i) bytes[i] = packed.charCodeAt(i);
        loaded = new LabelFont(pako.inflate(bytes));
    }
    return loaded;
}

// Six capitals from the glyphs used, so that two subsets of the font have two names.
function subsetTag(used) {
    let h = 2166136261;
    for (const g of used) h = Math.imul(h ^ g, 16777619) >>> 0;
    let tag = '';
    for (let i = 0; i < 6; ++i, h = Math.floor(h / 26)) tag += String.fromCharCode(65 + (h % 26));
    return tag;
}

const hex4 = (n) => n.toString(16).toUpperCase().padStart(4, '0');

function toUnicode(font, used) {
    const lines = [];
    for (const g of used) {
        const c = font.charOf.get(g);
        if (c !== undefined) lines.push(`<${hex4(g)}> <${hex4(c)}>`);
    }
    const blocks = [];
    for (let i = 0; i < lines.length; i += 100) blocks.push(`${Math.min(100, lines.length - i)} beginbfchar\n${lines.slice(i, i + 100).join('\n')}\nendbfchar`);
    return [
        '/CIDInit /ProcSet findresource begin',
        '12 dict begin',
        'begincmap',
        '/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def',
        '/CMapName /Adobe-Identity-UCS def',
        '/CMapType 2 def',
        '1 begincodespacerange',
        '<0000> <FFFF>',
        'endcodespacerange',
        ...blocks,
        'endcmap',
        'CMapName currentdict /CIDSet defineresource pop',
        'end',
        'end',
    ].join('\n');
}

/**
 * Writes the font into `doc` as the object `ref` (a Type 0 font of glyph ids), with only the
 * glyphs `used` (a Set of glyph ids) drawn.
 */
export function embedLabelFont(doc, ref, used) {
    const font = labelFont();
    const glyphs = [...used].sort((a, b) => a - b);
    const name = `${subsetTag(glyphs)}+LabelTextSans`;
    const context = doc.context;
    const k = 1000 / font.unitsPerEm;
    const program = font.subset(glyphs);
    const file = context.register(context.flateStream(program, { Length1: program.length }));
    const descriptor = context.register(
        context.obj({
            Type: 'FontDescriptor',
            FontName: name,
            Flags: 32,
            FontBBox: font.bbox.map((v) => Math.round(v * k)),
            ItalicAngle: 0,
            Ascent: Math.round(font.ascent * k),
            Descent: Math.round(font.descent * k),
            CapHeight: Math.round(font.capHeight * k),
            StemV: 80,
            FontFile2: file,
        }),
    );
    const widths = [];
    for (const g of glyphs) widths.push(g, [Math.round(font.advances[g] * k)]);
    const cidFont = context.register(
        context.obj({
            Type: 'Font',
            Subtype: 'CIDFontType2',
            BaseFont: name,
            CIDSystemInfo: { Registry: PDFString.of('Adobe'), Ordering: PDFString.of('Identity'), Supplement: 0 },
            FontDescriptor: descriptor,
            W: widths,
            CIDToGIDMap: 'Identity',
        }),
    );
    const unicode = context.register(context.flateStream(toUnicode(font, glyphs)));
    context.assign(ref, context.obj({ Type: 'Font', Subtype: 'Type0', BaseFont: name, Encoding: 'Identity-H', DescendantFonts: [cidFont], ToUnicode: unicode }));
}
