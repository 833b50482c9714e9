// What preview_font.exe and its hook inside codbar.exe share.
#pragma once

namespace codbar::testing {

inline constexpr wchar_t kPreviewFontQuery[] = L"CodbarTestPreviewFontQuery";
inline constexpr wchar_t kPreviewFontBlock[] = L"Local\\CodbarTestPreviewFont";

}  // namespace codbar::testing
