// Stands in for pdf-lib's metrics of the 14 standard PDF fonts in the label page's bundle, where
// they would take 127 KiB: the labels' text is drawn in the package's own embedded font, and
// pdf-lib loads a standard font only when asked to embed one, which the page never does.
const names = ['Courier', 'Courier-Bold', 'Courier-Oblique', 'Courier-BoldOblique', 'Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique', 'Helvetica-BoldOblique', 'Times-Roman', 'Times-Bold', 'Times-Italic', 'Times-BoldItalic', 'Symbol', 'ZapfDingbats'];

export const FontNames = Object.freeze(Object.fromEntries(names.map((name) => [name.replace(/-/g, ''), name])));
export const EncodingType = Object.freeze({ Symbol: 'Symbol', ZapfDingbats: 'ZapfDingbats', WinAnsi: 'WinAnsi' });
export const Encodings = Object.freeze({});
export const Font = Object.freeze({
    load(name) {
        throw new Error(`the label page carries no standard PDF font (${name})`);
    },
});
