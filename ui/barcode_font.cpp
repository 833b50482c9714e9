/*
 * Decides which face the barcode is drawn in and builds GDI fonts from that choice. Choose loads
 * the resource font into ownFont_ only when the installed face is absent. Make takes its name,
 * charset and quality from whether ownFont_ holds a font, so Choose has to run before Make.
 */
#include "barcode_font.h"

#include "dpi.h"
#include "resource_ids.h"

namespace codbar {
namespace {

constexpr int kBarcodeFontSize = 9000;  // hundredths of a point

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration: one match settles the question.
    return 0;
}

}  // namespace

bool IsFontFamilyInstalled(const wchar_t* face) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy_s(lf.lfFaceName, face, _TRUNCATE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &lf, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

void BarcodeFont::Choose(HINSTANCE instance) {
    ownFont_.reset();
    if (IsFontFamilyInstalled(kInstalledFace)) {
        return;
    }
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(IDR_BARCODE_FONT), RT_RCDATA);
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        return;
    }
    DWORD fonts = 0;
    // When this fails ownFont_ stays empty, so face() still gives the installed name.
    ownFont_.reset(AddFontMemResourceEx(data, SizeofResource(instance, resource), nullptr, &fonts));
}

UniqueFont BarcodeFont::Make(UINT dpi) const {
    LOGFONTW lf{};
    // At 96 dpi this is 9000 * 96 / 7200 = 120, passed as -120: a negative height means character
    // height, not cell height.
    lf.lfHeight = FontHeightForPoints(kBarcodeFontSize, dpi);
    lf.lfWeight = FW_NORMAL;
    // The installed font is a symbol font; ours maps the code string's characters in Unicode.
    lf.lfCharSet = ownFont_ ? DEFAULT_CHARSET : SYMBOL_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfQuality = ownFont_ ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcsncpy_s(lf.lfFaceName, face(), _TRUNCATE);
    return UniqueFont(CreateFontIndirectW(&lf));
}

}  // namespace codbar
