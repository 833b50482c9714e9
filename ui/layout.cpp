/*
 * Turns the control table into what window creation needs: class, styles, creation order and pixel
 * rectangles. ClassOf maps a kind to its Win32 class, and StyleOf adds WS_CLIPSIBLINGS where the
 * table's rectangles show a control other than a text box crossing a text box. Nothing here keeps
 * state; the results depend only on the arguments and kControls.
 */
#include "layout.h"

#include <algorithm>

#include "dpi.h"

namespace codbar {

ControlClass ClassOf(ControlKind kind) {
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
        case ControlKind::CheckBox:
            return {L"BUTTON", child | WS_TABSTOP | BS_AUTOCHECKBOX, 0, FontRole::Window};
        case ControlKind::InputBox:
            return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                    FontRole::Window};
        case ControlKind::ResultBox:
            return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE,
                    FontRole::Window};
        case ControlKind::PreviewBox:
            // ES_AUTOHSCROLL keeps a multi-line edit from wrapping, so a long barcode stays on one
            // line and scrolls sideways.
            return {L"EDIT",
                    child | WS_TABSTOP | WS_HSCROLL | ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY,
                    WS_EX_CLIENTEDGE, FontRole::Barcode};
        case ControlKind::Button:
            return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, 0, FontRole::Window};
        case ControlKind::Label:
            return {L"STATIC", child | SS_LEFT | SS_NOPREFIX, 0, FontRole::Window};
        case ControlKind::RightLabel:
            return {L"STATIC", child | SS_RIGHT | SS_NOPREFIX, 0, FontRole::Window};
        case ControlKind::Link:
            // SS_NOTIFY: the label takes clicks, and its own hit test lets the hand cursor show.
            return {L"STATIC", child | SS_RIGHT | SS_NOPREFIX | SS_NOTIFY, 0, FontRole::Link};
    }
    return {L"STATIC", child, 0, FontRole::Window};
}

bool IsTextBox(ControlKind kind) {
    return kind == ControlKind::InputBox || kind == ControlKind::ResultBox ||
           kind == ControlKind::PreviewBox;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap. COkey starts
// at 840 and Text1 ends at 480 + 375 = 855, so those two overlap by 15 twips.
bool Overlap(const TwipRect& a, const TwipRect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

bool YieldsToATextBox(const ControlSpec& spec) {
    return !IsTextBox(spec.kind) &&
           std::any_of(kControls.begin(), kControls.end(), [&spec](const ControlSpec& other) {
               return IsTextBox(other.kind) && Overlap(spec.rect, other.rect);
           });
}

DWORD StyleOf(const ControlSpec& spec) {
    return ClassOf(spec.kind).style | (YieldsToATextBox(spec) ? WS_CLIPSIBLINGS : 0);
}

// The result of the search is dereferenced unchecked, so each ControlId needs its row in
// kControls.
const ControlSpec& SpecOf(ControlId id) {
    return *std::find_if(kControls.begin(), kControls.end(),
                         [id](const ControlSpec& spec) { return spec.id == id; });
}

// The pointers refer to kControls itself, so they stay valid for the whole run.
std::array<const ControlSpec*, kControls.size()> ControlsInTabOrder() {
    std::array<const ControlSpec*, kControls.size()> order{};
    std::transform(kControls.begin(), kControls.end(), order.begin(),
                   [](const ControlSpec& spec) { return &spec; });
    // std::sort does not keep the order of equal keys; the tab positions 0 to 14 are distinct, so
    // the result is fixed.
    std::sort(order.begin(), order.end(),
              [](const ControlSpec* a, const ControlSpec* b) { return a->tabIndex < b->tabIndex; });
    return order;
}

// Width and height are converted apart from the position, so controls of equal width get equal
// pixel widths wherever they stand. At 96 dpi Text1 has left 240 / 15 = 16 and width 3135 / 15 =
// 209, so right is 225.
RECT PixelRect(const TwipRect& twips, UINT dpi) {
    const int left = TwipsToPixels(twips.left, dpi);
    const int top = TwipsToPixels(twips.top, dpi);
    return RECT{left, top, left + TwipsToPixels(twips.width, dpi),
                top + TwipsToPixels(twips.height, dpi)};
}

}  // namespace codbar
