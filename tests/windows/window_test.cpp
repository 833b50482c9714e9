// The window as a user meets it: what it shows at start, where everything stands, how the focus
// moves, and the live conversion on every edit of the input and every change of the option.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode_font.h"
#include "child_process.h"
#include "window_fixture.h"

namespace codbar::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

LONG_PTR Style(HWND hwnd) { return GetWindowLongPtrW(hwnd, GWL_STYLE); }

TEST_F(WindowTest, OpensEmptyWithTheFocusInTheInputBox) {
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"");
    EXPECT_EQ(ui_.Text(ControlId::label5), L"");
    EXPECT_EQ(ui_.Text(ControlId::label1), L"");
    EXPECT_EQ(SendMessageW(Get(ControlId::COkey), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(GetFocus(), Get(ControlId::Text1));

    wchar_t caption[128]{};
    GetWindowTextW(form_.hwnd(), caption, 128);
    EXPECT_STREQ(caption, L"Codes barre 2 de 5 entrelacé / 2 of 5 interleaved barcodes");
}

TEST_F(WindowTest, HasAFixedBorderAMinimizeBoxAndNoMaximizeBox) {
    const LONG_PTR style = Style(form_.hwnd());
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // The icons are read from the window class, large and small separately, since either can be
    // missing without the other.
    EXPECT_NE(GetClassLongPtrW(form_.hwnd(), GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrW(form_.hwnd(), GCLP_HICONSM), 0);
}

// Every control at 96 dpi (15 twips a pixel): caption, rectangle in client pixels, and kind.
struct PlacedControl {
    ControlId id;
    const wchar_t* className;
    const wchar_t* caption;
    // Right and bottom are exclusive, as GetWindowRect gives them: COkey, from 16 to 225, is 209
    // pixels wide.
    RECT pixels;
};

const PlacedControl kAt96Dpi[] = {
    {ControlId::COkey, L"Button", L"Ajouter une clé / Add a checksum", {16, 56, 225, 73}},
    {ControlId::label5, L"Edit", L"", {280, 32, 473, 57}},
    {ControlId::label1, L"Edit", L"", {16, 96, 569, 281}},
    {ControlId::Command2, L"Button", L"&Copier / Copy", {488, 32, 569, 57}},
    {ControlId::Command1, L"Button", L"&Fermer / Close", {16, 304, 97, 329}},
    {ControlId::Text1, L"Edit", L"", {16, 32, 225, 57}},
    {ControlId::Label6, L"Static", L"Barlab (Français)", {440, 296, 569, 313}},
    {ControlId::Label8, L"Static", L"Barlab (English)", {440, 316, 569, 333}},
    {ControlId::Label12, L"Static", L"Designed and built by", {240, 316, 433, 329}},
    {ControlId::Label10, L"Static", L"Here is the code string :", {280, 13, 433, 26}},
    {ControlId::Label9, L"Static", L"Type your code here :", {16, 13, 137, 26}},
    {ControlId::Label7, L"Static", L"Conçu et réalisé par", {240, 296, 433, 313}},
    {ControlId::Label4, L"Static", L"Voici la chaine de code :", {280, 0, 433, 17}},
    {ControlId::Label3, L"Static", L"Voici le résultat / Here is the result :", {16, 80, 201, 97}},
    {ControlId::Label2, L"Static", L"Tapez votre code ici :", {16, 0, 137, 17}},
};

TEST_F(WindowTest, ClientAreaAndEveryControlStandInTheirPlacesAt96Dpi) {
    // The table holds for 96 dpi alone. Stopping here gives one clear message instead of a
    // mismatch for nearly every edge.
    ASSERT_EQ(GetDpiForWindow(form_.hwnd()), 96u) << "run the tests in a prefix set to 96 dpi";
    RECT client{};
    GetClientRect(form_.hwnd(), &client);
    EXPECT_EQ(client.right, 586);
    EXPECT_EQ(client.bottom, 337);

    for (const PlacedControl& expected : kAt96Dpi) {
        HWND control = Get(expected.id);
        ASSERT_NE(control, nullptr) << static_cast<int>(expected.id);
        wchar_t className[32]{};
        GetClassNameW(control, className, 32);
        // Window class names do not depend on case, so neither does the comparison.
        EXPECT_EQ(_wcsicmp(className, expected.className), 0) << expected.caption;

        const RECT r = RectInClient(form_.hwnd(), control);
        EXPECT_EQ(r.left, expected.pixels.left) << expected.caption;
        EXPECT_EQ(r.top, expected.pixels.top) << expected.caption;
        EXPECT_EQ(r.right, expected.pixels.right) << expected.caption;
        EXPECT_EQ(r.bottom, expected.pixels.bottom) << expected.caption;

        // An edit box has contents, not a caption, so its text is left to the other tests.
        if (_wcsicmp(className, L"Edit") != 0) {
            wchar_t caption[128]{};
            GetWindowTextW(control, caption, 128);
            EXPECT_STREQ(caption, expected.caption);
        }
    }
}

TEST_F(WindowTest, ControlsHaveTheirKindsOfBox) {
    const LONG_PTR preview = Style(Get(ControlId::label1));
    EXPECT_TRUE(preview & ES_MULTILINE);
    EXPECT_TRUE(preview & ES_READONLY);
    EXPECT_TRUE(preview & WS_HSCROLL);
    EXPECT_FALSE(preview & WS_VSCROLL);

    const LONG_PTR result = Style(Get(ControlId::label5));
    EXPECT_FALSE(result & ES_MULTILINE);
    EXPECT_TRUE(result & ES_READONLY);

    const LONG_PTR input = Style(Get(ControlId::Text1));
    EXPECT_FALSE(input & ES_READONLY);
    // 0x7FFFFFFE is the largest limit a single-line edit control takes. The cast to unsigned keeps
    // a limit with the top bit set from reading as a negative number.
    EXPECT_GE(
        static_cast<unsigned long>(SendMessageW(Get(ControlId::Text1), EM_GETLIMITTEXT, 0, 0)),
        0x7FFFFFFEul)
        << "the input box keeps no length limit of its own";

    // The button type is a number in the low bits, not a set of flags, so it is masked and
    // compared whole. BS_AUTOCHECKBOX is 3, and a plain bit test would also accept
    // BS_DEFPUSHBUTTON, which is 1.
    EXPECT_EQ(Style(Get(ControlId::COkey)) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    for (ControlId button : {ControlId::Command1, ControlId::Command2}) {
        EXPECT_EQ(Style(Get(button)) & BS_TYPEMASK, BS_PUSHBUTTON) << "no default button";
    }
    for (ControlId rightAligned :
         {ControlId::Label6, ControlId::Label8, ControlId::Label7, ControlId::Label12}) {
        // The static control's type is a number as well, so SS_RIGHT is compared after masking.
        EXPECT_EQ(Style(Get(rightAligned)) & SS_TYPEMASK, SS_RIGHT);
    }
}

// The face GDI really chose for the font a control draws with.
std::wstring ChosenFace(HWND control) {
    HDC dc = GetDC(control);
    // A LOGFONTW says what was asked for, and GDI may quietly substitute another face. Selecting
    // the font into a DC and asking for the face name shows the substitution.
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE]{};
    GetTextFaceW(dc, LF_FACESIZE, face);
    // The control's font must not stay selected in a DC that is being given back.
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return face;
}

TEST_F(WindowTest, PreviewAndLinksAreSetInTheirFonts) {
    const LOGFONTW preview = FontOf(Get(ControlId::label1));
    // A negative height is the character height without internal leading: 90 points * 96 / 72 =
    // 120 pixels.
    EXPECT_EQ(preview.lfHeight, -120) << "90 points at 96 dpi";
    EXPECT_EQ(preview.lfWeight, FW_NORMAL);
    // Which font is right depends on the machine, so the test asks the same question first and
    // then checks the matching branch.
    if (IsFontFamilyInstalled(L"Code 2 de 5 entrelacé")) {
        EXPECT_STREQ(preview.lfFaceName, L"Code 2 de 5 entrelacé");
        EXPECT_EQ(preview.lfCharSet, SYMBOL_CHARSET);
    } else {
        // The program's own font, private to the process, draws the bars.
        EXPECT_STREQ(preview.lfFaceName, L"Barlab ITF");
        EXPECT_EQ(ChosenFace(Get(ControlId::label1)), L"Barlab ITF");
    }

    for (ControlId link : {ControlId::Label6, ControlId::Label8}) {
        const LOGFONTW lf = FontOf(Get(link));
        EXPECT_STREQ(lf.lfFaceName, L"MS Sans Serif");
        // 9.75 * 96 / 72 = 13.
        EXPECT_EQ(lf.lfHeight, -13) << "9.75 points at 96 dpi";
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_FALSE(lf.lfUnderline);
    }
}

TEST_F(WindowTest, TheOwnBarcodeFontIsPrivateAndGoesWithTheWindow) {
    if (IsFontFamilyInstalled(L"Code 2 de 5 entrelacé")) {
        GTEST_SKIP() << "the installed barcode font is used instead";
    }
    // The check on the other process means something only if the font is visible in this one, so a
    // failure here ends the test.
    ASSERT_TRUE(IsFontFamilyInstalled(L"Barlab ITF"))
        << "visible to this process while the window lives";
    // A second process has to ask, because a private font is hidden from other processes but
    // listed in the one that loaded it. The exit code 1 is its answer that the font was not found.
    ChildProcess other(L"\"" + PathBesideTestProgram(L"peer_program.exe") +
                       L"\" font \"Barlab ITF\"");
    ASSERT_TRUE(other.started());
    EXPECT_EQ(other.Wait(10000), 1u) << "another program must not see the font";

    // Wine's ntdll exports wine_get_version and the one of Windows does not, which tells the two
    // apart. The checks above have already run on both.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
        GTEST_SKIP() << "Wine's RemoveFontMemResourceEx is a stub that keeps the font listed";
    }
    // The window is closed here and not left to TearDown, so that the font can be looked up
    // afterwards.
    DestroyWindow(form_.hwnd());
    ui_.Pump();
    EXPECT_FALSE(IsFontFamilyInstalled(L"Barlab ITF")) << "released with the window";
}

TEST(InstalledBarcodeFont, IsPreferredToTheProgramsOwn) {
    const std::wstring stand_in = PathBesideTestProgram(L"installed-barcode-font.ttf");
    ASSERT_GT(AddFontResourceExW(stand_in.c_str(), FR_PRIVATE, nullptr), 0);
    {
        // The inner block ends the form's life before the font it draws with is removed.
        MainForm form;
        ASSERT_TRUE(form.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
        HWND preview = GetDlgItem(form.hwnd(), static_cast<int>(ControlId::label1));
        const LOGFONTW lf = FontOf(preview);
        EXPECT_STREQ(lf.lfFaceName, L"Code 2 de 5 entrelacé");
        EXPECT_EQ(lf.lfCharSet, SYMBOL_CHARSET);
        EXPECT_EQ(lf.lfHeight, -120);
        EXPECT_EQ(ChosenFace(preview), L"Code 2 de 5 entrelacé");
    }
    // Removal has to name the same file and the same flags as the call that added the font.
    RemoveFontResourceExW(stand_in.c_str(), FR_PRIVATE, nullptr);
}

// Counts the pixels of exactly `color` that a control shows on screen.
int PixelsOfColour(HWND control, COLORREF color) {
    RECT r{};
    GetClientRect(control, &r);
    HDC dc = GetDC(control);
    int count = 0;
    for (int y = 0; y < r.bottom; ++y) {
        for (int x = 0; x < r.right; ++x) {
            // The comparison adds 0 or 1. It is exact, so the blended shades at the edges of
            // smoothed letters do not count. GetPixel gives CLR_INVALID for a point outside the
            // clipping region, which equals no RGB value.
            count += GetPixel(dc, x, y) == color;
        }
    }
    ReleaseDC(control, dc);
    return count;
}

TEST_F(WindowTest, LinksAreDrawnInBlueAndOtherCaptionsAreNot) {
    // RDW_UPDATENOW paints the window and its children before the call returns, so the pixels read
    // below come from a finished drawing.
    RedrawWindow(form_.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ui_.Pump();
    // A lower bound and not an exact count, since the number of pure blue pixels varies with the
    // glyphs and their smoothing.
    EXPECT_GT(PixelsOfColour(Get(ControlId::Label6), RGB(0, 0, 255)), 20);
    EXPECT_GT(PixelsOfColour(Get(ControlId::Label8), RGB(0, 0, 255)), 20);
    EXPECT_EQ(PixelsOfColour(Get(ControlId::Label7), RGB(0, 0, 255)), 0);
}

TEST_F(WindowTest, TheHandCursorShowsOverTheLinksOnly) {
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // Begins over a plain label, to show that the arrow is the normal cursor here and that a
    // change over the links comes from the links.
    ui_.MoveMouseOver(Get(ControlId::Label7));
    EXPECT_EQ(GetCursor(), arrow);

    for (ControlId link : {ControlId::Label6, ControlId::Label8}) {
        ui_.MoveMouseOver(Get(link));
        const HCURSOR hand = GetCursor();
        ASSERT_NE(hand, nullptr);
        EXPECT_NE(hand, arrow);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(hand, &info));
        // fIcon is FALSE for a cursor; the hotspot fields have a meaning for cursors alone.
        EXPECT_FALSE(info.fIcon);
        EXPECT_LT(info.xHotspot, 8u) << "a hand pointing left has its hotspot at the left";
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof(mask), &mask);
        // The width is checked and the height is not: a monochrome cursor stacks two masks in one
        // bitmap, which doubles its height.
        EXPECT_EQ(mask.bmWidth, 32);
        // GetIconInfo makes new bitmaps that the caller must delete. A monochrome cursor has no
        // colour bitmap, so hbmColor can be null.
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
    }
}

TEST_F(WindowTest, TabWalksTheFocusOrderAndSkipsTheLabels) {
    // The walk starts in Text1, which has the focus at start, and six Tabs bring it round to Text1
    // again.
    const std::vector<ControlId> order = {ControlId::Command2, ControlId::label1,
                                          ControlId::Command1, ControlId::label5,
                                          ControlId::COkey,    ControlId::Text1};
    for (ControlId next : order) {
        ui_.Press(VK_TAB);
        EXPECT_EQ(GetFocus(), Get(next)) << "expected " << static_cast<int>(next);
    }
    // One step back from Text1 lands on the stop before it in the list, so the ring also works in
    // reverse.
    ui_.Press(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(GetFocus(), Get(ControlId::COkey));
}

// The live conversion, step by step as a user types and clicks.
TEST_F(WindowTest, EveryEditAndEveryChangeOfTheOptionShowsTheCodeString) {
    ui_.Type(L"1");
    EXPECT_EQ(ui_.Text(ControlId::label5), L"") << "odd length";
    ui_.Type(L"2");
    EXPECT_EQ(ui_.Text(ControlId::label5), L"É-Ê");
    EXPECT_EQ(ui_.Text(ControlId::label1), L"É-Ê");

    ui_.Click(Get(ControlId::COkey));
    EXPECT_EQ(SendMessageW(Get(ControlId::COkey), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_THAT(ui_.Codes(ControlId::label5), IsEmpty()) << "12 with its check digit is odd";
    EXPECT_THAT(ui_.Codes(ControlId::label1), IsEmpty());

    // The click moved the focus to the check box. The input gets it back, and End puts the caret
    // behind 12 so that the next digit makes 123.
    SetFocus(Get(ControlId::Text1));
    ui_.Press(VK_END);
    ui_.Type(L"3");
    // The check digit of 123 weighs the digits 3, 1, 3 from the right: 9 + 2 + 3 = 14, and 6 more
    // make 20. So 1236 is coded: 12 + 33 = 45 and 36 + 33 = 69.
    EXPECT_THAT(ui_.Codes(ControlId::label5), ElementsAre(201, 45, 69, 202));
    EXPECT_THAT(ui_.Codes(ControlId::label1), ElementsAre(201, 45, 69, 202));
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"123") << "the check digit never enters the input";

    // Space on the focused check box unchecks it: 123 without check digit is odd.
    SetFocus(Get(ControlId::COkey));
    ui_.Press(VK_SPACE);
    EXPECT_EQ(SendMessageW(Get(ControlId::COkey), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_THAT(ui_.Codes(ControlId::label5), IsEmpty());

    SetFocus(Get(ControlId::Text1));
    ui_.Press(VK_END);
    ui_.Type(L"4");
    // The option is off again, so 1234 is coded as it stands: 45 for 12 and 67 for 34.
    EXPECT_THAT(ui_.Codes(ControlId::label5), ElementsAre(201, 45, 67, 202));

    // A letter anywhere empties both boxes; deleting it brings the code string back.
    ui_.Press(VK_HOME);
    // Home and one step right put the caret between 1 and 2, so the letter lands inside the number
    // and not at its end.
    ui_.Press(VK_RIGHT);
    ui_.Type(L"a");
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"1a234");
    EXPECT_THAT(ui_.Codes(ControlId::label5), IsEmpty());
    EXPECT_THAT(ui_.Codes(ControlId::label1), IsEmpty());
    ui_.Press(VK_BACK);
    EXPECT_THAT(ui_.Codes(ControlId::label5), ElementsAre(201, 45, 67, 202));
    EXPECT_THAT(ui_.Codes(ControlId::label1), ElementsAre(201, 45, 67, 202));
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"1234");
}

TEST_F(WindowTest, PasteCutAndTextSetByAMessageConvertToo) {
    SetClipboardText(L"1234567");
    ui_.Click(Get(ControlId::COkey));
    SetFocus(Get(ControlId::Text1));
    ui_.Press('V', {VK_CONTROL});
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"1234567");
    // The weighted sum of 1234567 is 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60, so the check digit is 0.
    // The pairs 12, 34, 56 and 70 give 45, 67, 89 and 103.
    EXPECT_THAT(ui_.Codes(ControlId::label5), ElementsAre(201, 45, 67, 89, 103, 202));

    // Cut the last three digits: 1234 with its check digit is odd.
    ui_.Press(VK_END);
    // Three Shift+Left from the end select 567, which is why End comes first.
    for (int i = 0; i < 3; ++i) ui_.Press(VK_LEFT, {VK_SHIFT});
    ui_.Press('X', {VK_CONTROL});
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"1234");
    EXPECT_EQ(ClipboardText(), L"567");
    EXPECT_THAT(ui_.Codes(ControlId::label5), IsEmpty());

    // Sets the text with no key pressed, so the conversion must follow the change of the text
    // itself. The pairs 94 to 99 are the ones that take the second offset.
    SetWindowTextW(Get(ControlId::Text1), L"949596979899");
    ui_.Pump();
    EXPECT_THAT(ui_.Codes(ControlId::label5), IsEmpty()) << "twelve digits and a check digit";
    ui_.Click(Get(ControlId::COkey));
    // This click turned the option off, which leaves twelve digits. From 94 on the offset is 101
    // instead of 33: 94 gives 195 and 99 gives 200.
    EXPECT_THAT(ui_.Codes(ControlId::label5), ElementsAre(201, 195, 196, 197, 198, 199, 200, 202));
    EXPECT_THAT(ui_.Codes(ControlId::label1), ElementsAre(201, 195, 196, 197, 198, 199, 200, 202));
}

// Whatever reaches the input box, the result is the code string or nothing, and the input box
// keeps exactly what was typed.
TEST_F(WindowTest, ForeignCharactersAreRefusedAndKeptAsTyped) {
    const std::wstring inputs[] = {
        L"12 ",
        L"-12",
        L"1.2",
        L"1,2",
        L"١٢",                    // Arabic-Indic digits
        L"１２",                  // full-width digits
        L"1\u00b2",               // superscript two
        L"12\u0301",              // a combining accent after a digit
        L"\U0001D7CE\U0001D7CF",  // mathematical digits, outside the BMP
    };
    for (const std::wstring& input : inputs) {
        // Emptied first, so that an input does not join the one before it.
        SetWindowTextW(Get(ControlId::Text1), L"");
        ui_.Pump();
        ui_.Type(input);
        EXPECT_EQ(ui_.Text(ControlId::Text1), input);
        EXPECT_THAT(ui_.Codes(ControlId::label5), IsEmpty()) << ui_.Codes(ControlId::Text1).size();
        EXPECT_THAT(ui_.Codes(ControlId::label1), IsEmpty());
    }
}

// Digits made by (i * 7 + 3) % 10 run 3074185296 and repeat. The pairs are 30, 74, 18, 52 and 96,
// so a long string meets both offsets of the code, below 94 and from 94 on.
std::wstring Digits(std::size_t count) {
    std::wstring digits(count, L'0');
    for (std::size_t i = 0; i < count; ++i)
        digits[i] = static_cast<wchar_t>(L'0' + (i * 7 + 3) % 10);
    return digits;
}

TEST_F(WindowTest, ALongCodeStringStaysOnOneLineAndScrollsSideways) {
    SetWindowTextW(Get(ControlId::Text1), Digits(200).c_str());
    ui_.Pump();
    // 200 digits make 100 pairs, and the start and stop characters bring that to 102.
    EXPECT_EQ(ui_.Text(ControlId::label1).size(), 102u);
    // A multiline edit control counts wrapped lines too, so 1 means that the text was not broken
    // at the edge of the box.
    EXPECT_EQ(SendMessageW(Get(ControlId::label1), EM_GETLINECOUNT, 0, 0), 1);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(GetScrollInfo(Get(ControlId::label1), SB_HORZ, &si));
    // The scroll range counts both ends, hence the + 1. When it exceeds the page, there is text
    // outside the visible part to scroll to.
    EXPECT_GT(si.nMax - si.nMin + 1, static_cast<int>(si.nPage))
        << "the line is wider than the box";
}

// Long pastes, past the 32,766 characters that 16-bit counters would allow. (Wine's edit control
// lays out a run of digits in time that grows with the square of its length: a million digits
// would take about half an hour in the input box alone, so that size is left to the benchmark.)
class LongPaste : public WindowTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongPaste, GivesTheWholeCodeStringAndKeepsConverting) {
    const std::wstring digits = Digits(GetParam());
    SetClipboardText(digits);
    ui_.Press('V', {VK_CONTROL});
    EXPECT_EQ(ui_.Text(ControlId::Text1), digits);
    const std::wstring code = ui_.Text(ControlId::label5);
    // An ASSERT, because the loop below indexes the code string by pair and relies on this length.
    ASSERT_EQ(code.size(), digits.size() / 2 + 2);
    EXPECT_EQ(code.front(), L'\u00c9');
    EXPECT_EQ(code.back(), L'\u00ca');
    for (std::size_t pair = 0; pair < digits.size() / 2; ++pair) {
        const int value = (digits[2 * pair] - L'0') * 10 + (digits[2 * pair + 1] - L'0');
        // Computes the expected character from the digits: the pair 30 gives 63 and 96 gives 197.
        // ASSERT stops at the first wrong pair, where EXPECT could print up to 50,000 failures.
        ASSERT_EQ(code[pair + 1], static_cast<wchar_t>(value < 94 ? value + 33 : value + 101))
            << pair;
    }
    EXPECT_EQ(ui_.Text(ControlId::label1), code);

    // The caret stands behind the pasted text, so x is added at the end and Backspace removes
    // exactly that.
    ui_.Type(L"x");
    EXPECT_THAT(ui_.Codes(ControlId::label5), IsEmpty()) << "still converting after the paste";
    ui_.Press(VK_BACK);
    EXPECT_EQ(ui_.Text(ControlId::label5), code);
}

INSTANTIATE_TEST_SUITE_P(Past16BitCounters, LongPaste,
                         ::testing::Values(std::size_t{40'000}, std::size_t{100'000}),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                             // The name becomes part of the test's name, as in 40000Digits.
                             // GoogleTest wants it unique and made of letters, digits and
                             // underscores.
                             return std::to_string(param.param) + "Digits";
                         });

}  // namespace
}  // namespace codbar::testing
