// The window's controls as data: every control's name, kind, caption, rectangle in twips and tab
// position. The window is built from this table and laid out again from it when the DPI changes.
#pragma once

#include <windows.h>

#include <array>
#include <span>

namespace codbar {

// Control identifiers stay clear of IDOK (1) and IDCANCEL (2), which the dialog keyboard
// interface sends for Enter and Esc.
enum class ControlId : int {
    COkey = 101,
    label5,
    label1,
    Command2,
    Command1,
    Text1,
    Label6,
    Label8,
    Label12,
    Label10,
    Label9,
    Label7,
    Label4,
    Label3,
    Label2,
};

enum class ControlKind {
    CheckBox,
    InputBox,    // editable single-line text box
    ResultBox,   // read-only single-line text box
    PreviewBox,  // read-only multi-line text box with a horizontal scroll bar, barcode font
    Button,
    Label,
    RightLabel,  // right-aligned label
    Link,        // right-aligned blue label that opens a web page
};

enum class FontRole { Window, Link, Barcode };

struct TwipRect {
    int left;
    int top;
    int width;
    int height;
};

struct ControlSpec {
    ControlId id;
    const wchar_t* name;
    ControlKind kind;
    const wchar_t* text;
    TwipRect rect;
    int tabIndex;
};

inline constexpr wchar_t kWindowCaption[] =
    L"Codes barre 2 de 5 entrelacé / 2 of 5 interleaved barcodes";
inline constexpr int kClientWidthTwips = 8790;
inline constexpr int kClientHeightTwips = 5055;
inline constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
inline constexpr DWORD kWindowExStyle = 0;

// In the order the window defines them.
inline constexpr std::array<ControlSpec, 15> kControls{{
    // clang-format off
    {.id = ControlId::COkey,    .name = L"COkey",    .kind = ControlKind::CheckBox,   .text = L"Ajouter une clé / Add a checksum",         .rect = {240, 840, 3135, 255},   .tabIndex = 14},
    {.id = ControlId::label5,   .name = L"label5",   .kind = ControlKind::ResultBox,  .text = L"",                                         .rect = {4200, 480, 2895, 375},  .tabIndex = 4},
    {.id = ControlId::label1,   .name = L"label1",   .kind = ControlKind::PreviewBox, .text = L"",                                         .rect = {240, 1440, 8295, 2775}, .tabIndex = 2},
    {.id = ControlId::Command2, .name = L"Command2", .kind = ControlKind::Button,     .text = L"&Copier / Copy",                           .rect = {7320, 480, 1215, 375},  .tabIndex = 1},
    {.id = ControlId::Command1, .name = L"Command1", .kind = ControlKind::Button,     .text = L"&Fermer / Close",                          .rect = {240, 4560, 1215, 375},  .tabIndex = 3},
    {.id = ControlId::Text1,    .name = L"Text1",    .kind = ControlKind::InputBox,   .text = L"",                                         .rect = {240, 480, 3135, 375},   .tabIndex = 0},
    {.id = ControlId::Label6,   .name = L"Label6",   .kind = ControlKind::Link,       .text = L"Barlab (Français)",                        .rect = {6600, 4440, 1935, 255}, .tabIndex = 13},
    {.id = ControlId::Label8,   .name = L"Label8",   .kind = ControlKind::Link,       .text = L"Barlab (English)",                         .rect = {6600, 4740, 1935, 255}, .tabIndex = 12},
    {.id = ControlId::Label12,  .name = L"Label12",  .kind = ControlKind::RightLabel, .text = L"Designed and built by",                    .rect = {3600, 4740, 2895, 195}, .tabIndex = 11},
    {.id = ControlId::Label10,  .name = L"Label10",  .kind = ControlKind::Label,      .text = L"Here is the code string :",                .rect = {4200, 195, 2295, 195},  .tabIndex = 10},
    {.id = ControlId::Label9,   .name = L"Label9",   .kind = ControlKind::Label,      .text = L"Type your code here :",                    .rect = {240, 195, 1815, 195},   .tabIndex = 9},
    {.id = ControlId::Label7,   .name = L"Label7",   .kind = ControlKind::RightLabel, .text = L"Conçu et réalisé par",                     .rect = {3600, 4440, 2895, 255}, .tabIndex = 8},
    {.id = ControlId::Label4,   .name = L"Label4",   .kind = ControlKind::Label,      .text = L"Voici la chaine de code :",                .rect = {4200, 0, 2295, 255},    .tabIndex = 7},
    {.id = ControlId::Label3,   .name = L"Label3",   .kind = ControlKind::Label,      .text = L"Voici le résultat / Here is the result :", .rect = {240, 1200, 2775, 255},  .tabIndex = 6},
    {.id = ControlId::Label2,   .name = L"Label2",   .kind = ControlKind::Label,      .text = L"Tapez votre code ici :",                   .rect = {240, 0, 1815, 255},     .tabIndex = 5},
    // clang-format on
}};

// How a kind of control is made.
struct ControlClass {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
    FontRole font;
};

ControlClass ClassOf(ControlKind kind);

// A few rectangles overlap a text box by a line (the check box and the input box, the result
// caption and the preview). Such a control is made with WS_CLIPSIBLINGS, so that it draws only
// where no sibling above it in the z-order is; the text boxes come before it in the tab order,
// so they are above it, and their borders stay whole. Labels that overlap only each other draw
// as before, each whole.
bool YieldsToATextBox(const ControlSpec& spec);

// The window style a control is made with: its kind's, and WS_CLIPSIBLINGS when it yields.
DWORD StyleOf(const ControlSpec& spec);

const ControlSpec& SpecOf(ControlId id);

// The controls sorted by tab position: created in this order, their z-order is the tab order.
std::array<const ControlSpec*, kControls.size()> ControlsInTabOrder();

RECT PixelRect(const TwipRect& twips, UINT dpi);

}  // namespace codbar
