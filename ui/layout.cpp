#include "layout.h"

#include <algorithm>

#include "dpi.h"

namespace codbar {

ControlClass ClassOf(ControlKind kind) {
    // Some rectangles overlap by a line (the check box and the input box, the result caption and
    // the preview). With WS_CLIPSIBLINGS each control draws only where no sibling above it in
    // the z-order is, and the boxes, which come first in the tab order, are above the labels
    // and the check box: their borders stay whole.
    constexpr DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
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

const ControlSpec& SpecOf(ControlId id) {
    return *std::find_if(kControls.begin(), kControls.end(),
                         [id](const ControlSpec& spec) { return spec.id == id; });
}

std::array<const ControlSpec*, kControls.size()> ControlsInTabOrder() {
    std::array<const ControlSpec*, kControls.size()> order{};
    std::transform(kControls.begin(), kControls.end(), order.begin(),
                   [](const ControlSpec& spec) { return &spec; });
    std::sort(order.begin(), order.end(),
              [](const ControlSpec* a, const ControlSpec* b) { return a->tabIndex < b->tabIndex; });
    return order;
}

RECT PixelRect(const TwipRect& twips, UINT dpi) {
    const int left = TwipsToPixels(twips.left, dpi);
    const int top = TwipsToPixels(twips.top, dpi);
    return RECT{left, top, left + TwipsToPixels(twips.width, dpi),
                top + TwipsToPixels(twips.height, dpi)};
}

}  // namespace codbar
