// What the window holds and gives back: long use (conversions, copies, pictures and the
// preview's menu) leaves no GDI or USER object behind, the window takes all of its own with it,
// and the program ends cleanly however it is told to.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>

#include "main_form.h"
#include "program_process.h"
#include "resource_ids.h"
#include "window_fixture.h"

namespace codbar::testing {
namespace {

// The GDI and USER objects of this process, in all and, when counted one by one, by kind.
struct GuiObjects {
    long gdi = 0;
    long user = 0;
    std::map<std::string, long> byKind;
};

std::ostream& operator<<(std::ostream& out, const GuiObjects& objects) {
    out << "GDI " << objects.gdi << ", USER " << objects.user;
    for (const auto& [kind, count] : objects.byKind) out << ", " << kind << " " << count;
    return out;
}

long OfKind(const GuiObjects& objects, const std::string& kind) {
    const auto found = objects.byKind.find(kind);
    return found != objects.byKind.end() ? found->second : 0;
}

// What each kind of object became from `before` to `after`, e.g. "fonts +1".
std::string Growth(const GuiObjects& before, const GuiObjects& after) {
    std::string growth;
    std::map<std::string, long> change;
    for (const auto& [kind, count] : after.byKind) change[kind] += count;
    for (const auto& [kind, count] : before.byKind) change[kind] -= count;
    for (const auto& [kind, count] : change) {
        if (count != 0) {
            growth += (growth.empty() ? "" : ", ") + kind + (count > 0 ? " +" : " ") +
                      std::to_string(count);
        }
    }
    return growth.empty() ? "no kind changed" : growth;
}

// Windows counts a process's objects itself (GetGuiResources). Wine does not (it answers 0), but
// it accepts a GDI or USER handle given by its table index alone, so there every object of the
// process can be found by trying each index: GetObjectType names the kind of a GDI object;
// IsWindow, IsMenu and GetIconInfo find the windows, menus, cursors and icons.
enum class Counting { BySystem, OneByOne };

GuiObjects CountBySystem() {
    GuiObjects objects;
    objects.gdi = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    objects.user = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    return objects;
}

GuiObjects CountOneByOne() {
    static const std::map<DWORD, std::string> kGdiKinds = {
        {OBJ_PEN, "pens"},
        {OBJ_BRUSH, "brushes"},
        {OBJ_DC, "DCs"},
        {OBJ_METADC, "DCs"},
        {OBJ_PAL, "palettes"},
        {OBJ_FONT, "fonts"},
        {OBJ_BITMAP, "bitmaps"},
        {OBJ_REGION, "regions"},
        {OBJ_METAFILE, "metafiles"},
        {OBJ_MEMDC, "DCs"},
        {OBJ_EXTPEN, "pens"},
        {OBJ_ENHMETADC, "DCs"},
        {OBJ_ENHMETAFILE, "metafiles"},
        {OBJ_COLORSPACE, "colour spaces"},
    };
    GuiObjects objects;
    for (UINT_PTR index = 1; index <= 0xFFFF; ++index) {
        const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(index));
        if (type != 0) {
            ++objects.gdi;
            const auto kind = kGdiKinds.find(type);
            ++objects.byKind[kind != kGdiKinds.end() ? kind->second : "other GDI objects"];
        }
    }
    // Wine numbers its USER handles 0x20, 0x22 and so on.
    const DWORD self = GetCurrentProcessId();
    for (UINT_PTR index = 0x20; index <= 0xFFEF; index += 2) {
        const auto handle = reinterpret_cast<HANDLE>(index);
        DWORD owner = 0;
        if (IsWindow(static_cast<HWND>(handle)) &&
            GetWindowThreadProcessId(static_cast<HWND>(handle), &owner) && owner == self) {
            ++objects.byKind["windows"];
        } else if (IsMenu(static_cast<HMENU>(handle))) {
            ++objects.byKind["menus"];
        } else if (ICONINFO info{}; GetIconInfo(static_cast<HICON>(handle), &info)) {
            // The copies of its bitmaps go at once, before anything else is counted.
            DeleteObject(info.hbmMask);
            if (info.hbmColor) {
                DeleteObject(info.hbmColor);
            }
            ++objects.byKind[info.fIcon ? "icons" : "cursors"];
        } else {
            continue;
        }
        ++objects.user;
    }
    return objects;
}

GuiObjects Count(Counting counting) {
    return counting == Counting::BySystem ? CountBySystem() : CountOneByOne();
}

// A way of counting is trusted when it sees one more GDI object and one more USER object come.
bool Counts(Counting counting) {
    const GuiObjects before = Count(counting);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HMENU menu = CreateMenu();
    const GuiObjects during = Count(counting);
    DestroyMenu(menu);
    DeleteObject(brush);
    return during.gdi == before.gdi + 1 && during.user == before.user + 1;
}

class Lifetime : public WindowTest {
  protected:
    void SetUp() override {
        if (Counts(Counting::BySystem)) {
            counting_ = Counting::BySystem;
        } else if (Counts(Counting::OneByOne)) {
            std::cout << "GetGuiResources counts no objects here (" << CountBySystem()
                      << "): counting the handles one by one\n";
            counting_ = Counting::OneByOne;
        } else {
            GTEST_SKIP() << "neither GetGuiResources nor the handle tables count GUI objects here";
        }
        RecordProperty("counting",
                       counting_ == Counting::BySystem ? "GetGuiResources" : "one by one");
        beforeAnyWindow_ = Objects();
        WindowTest::SetUp();
    }

    GuiObjects Objects() const { return Count(counting_); }

    // Paints every control now, as the screen would, and handles what is queued.
    void Repaint() const {
        RedrawWindow(form_.hwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui_.Pump();
    }

    Counting counting_ = Counting::BySystem;
    GuiObjects beforeAnyWindow_;
};

// What Windows sends when the window moves to a monitor of `dpi`, here without moving it.
void MoveToMonitorOfDpi(HWND window, UINT dpi) {
    RECT suggested{};
    GetWindowRect(window, &suggested);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

TEST_F(Lifetime, TenThousandConversionsAndAThousandCopiesLeaveNoObjectBehind) {
    HWND window = form_.hwnd();
    HWND input = Get(ControlId::Text1);
    HWND option = Get(ControlId::COkey);
    HWND copy = Get(ControlId::Command2);
    // With the option and without it, one of these gives a code string and the others none.
    const wchar_t* const inputs[] = {L"12", L"1234", L"123"};
    const UINT dpi = GetDpiForWindow(window);
    const UINT otherDpi = dpi == 144 ? 96 : 144;

    SetWindowTextW(input, inputs[0]);
    SendMessageW(copy, BM_CLICK, 0, 0);
    ui_.MoveMouseOver(Get(ControlId::Label6));
    Repaint();
    ASSERT_EQ(ClipboardText(), L"\u00c9-\u00ca") << "the first copy";
    const GuiObjects first = Objects();
    std::cout << "after the first conversion and copy: " << first << "\n";

    // Wine redraws the preview's scroll bar at once at every change of a shown window (7 ms
    // each), so the window is hidden between its repaints, which come every 100 conversions.
    // Now and then it also moves to a monitor of another DPI and back: new fonts each time.
    ShowWindow(window, SW_HIDE);
    int copies = 1;
    for (int i = 1; i < 10'000; ++i) {
        SetWindowTextW(input, inputs[i % 3]);
        if (i % 250 == 0) {
            SendMessageW(option, BM_CLICK, 0, 0);
        }
        if (i % 10 == 0) {
            SendMessageW(copy, BM_CLICK, 0, 0);
            ++copies;
        }
        if (i % 1000 == 0) {
            MoveToMonitorOfDpi(window, otherDpi);
            MoveToMonitorOfDpi(window, dpi);
        }
        if (i % 100 == 0) {
            ShowWindow(window, SW_SHOWNA);
            Repaint();
            ShowWindow(window, SW_HIDE);
        }
    }
    ShowWindow(window, SW_SHOWNA);
    Repaint();
    ASSERT_EQ(copies, 1'000);
    // The option was ticked 39 times: it is on, and 123 and its check digit 6 make a code string.
    ASSERT_EQ(SendMessageW(option, BM_GETCHECK, 0, 0), BST_CHECKED);
    SetWindowTextW(input, L"123");
    SendMessageW(copy, BM_CLICK, 0, 0);
    Repaint();
    EXPECT_EQ(ui_.Text(ControlId::label5), L"\u00c9-E\u00ca") << "still converting";
    EXPECT_EQ(ClipboardText(), L"\u00c9-E\u00ca") << "still copying";

    const GuiObjects last = Objects();
    std::cout << "after 10,000 conversions and 1,000 copies: " << last << "\n";
    EXPECT_LE(last.gdi, first.gdi) << Growth(first, last);
    EXPECT_LE(last.user, first.user) << Growth(first, last);
}

TEST_F(Lifetime, AThousandPictureCopiesAndFiftyMenusLeaveNoObjectBehind) {
    // A GTIN-14 with its check digit: a metafile, a raster, a PNG and a DIB each time. Each copy
    // empties the clipboard first, which lets the last metafile go.
    SetWindowTextW(Get(ControlId::Text1), L"0001234567890");
    SendMessageW(Get(ControlId::COkey), BM_CLICK, 0, 0);
    const auto copyPicture = [this] {
        SendMessageW(form_.hwnd(), WM_COMMAND, MAKEWPARAM(IDM_COPY_PICTURE, 1), 0);
    };
    copyPicture();
    ui_.RightClickThenPress(Get(ControlId::label1), {VK_ESCAPE});
    Repaint();
    ASSERT_EQ(ClipboardText(), L"\u00c9!\"8Ndz&\u00ca") << "the first copy";
    const GuiObjects first = Objects();
    std::cout << "after the first picture and menu: " << first << "\n";

    for (int i = 1; i < 1000; ++i) {
        copyPicture();
        if (i % 20 == 0) {
            ui_.RightClickThenPress(Get(ControlId::label1), {VK_ESCAPE});
        }
    }
    Repaint();
    EXPECT_EQ(ClipboardText(), L"\u00c9!\"8Ndz&\u00ca") << "still copying";
    const GuiObjects last = Objects();
    std::cout << "after 1,000 pictures and 50 menus: " << last << "\n";
    EXPECT_LE(last.gdi, first.gdi) << Growth(first, last);
    EXPECT_LE(last.user, first.user) << Growth(first, last);
}

TEST_F(Lifetime, EveryFontBrushAndCursorGoesWithTheWindow) {
    // The fixture's window, the first of the process, is gone, and with it its own objects; what
    // the system made for it and keeps for the rest of the process (under Wine: its cache of
    // DCs, the brushes of the system colours, the bitmaps of the shared cursors) is counted in
    // `before`.
    DestroyWindow(form_.hwnd());
    ui_.Pump();
    const GuiObjects before = Objects();

    GuiObjects open;
    GuiObjects closed;
    {
        MainForm form;
        ASSERT_TRUE(form.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL));
        UiDriver ui(form.hwnd());
        SetForegroundWindow(form.hwnd());
        ui.Pump();
        // Everything it draws with: its fonts, the brushes of the labels and boxes, the cursor.
        SetWindowTextW(ui.Get(ControlId::Text1), L"1234");
        SendMessageW(ui.Get(ControlId::Command2), BM_CLICK, 0, 0);
        ui.MoveMouseOver(ui.Get(ControlId::Label8));
        RedrawWindow(form.hwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ui.Pump();
        EXPECT_EQ(ClipboardText(), L"\u00c9-C\u00ca");
        open = Objects();

        // Counted while the MainForm object still exists: the window gives back what it holds.
        DestroyWindow(form.hwnd());
        ui.Pump();
        ASSERT_EQ(form.hwnd(), nullptr);
        closed = Objects();
    }
    std::cout << "before the first window of the process: " << beforeAnyWindow_
              << "\nkept for the process after it: " << Growth(beforeAnyWindow_, before)
              << "\nbefore the window: " << before << "\nwith the window: " << open << " ("
              << Growth(before, open) << ")\nafter it: " << closed << " (" << Growth(before, closed)
              << ")\n";
    ASSERT_GT(open.gdi, before.gdi) << "the window's own objects are counted";
    ASSERT_GT(open.user, before.user);
    EXPECT_LE(closed.gdi, before.gdi) << Growth(before, closed);
    EXPECT_LE(closed.user, before.user) << Growth(before, closed);
    // Of fonts and cursors the system keeps none for itself: as many as before the first window.
    if (counting_ == Counting::OneByOne) {
        for (const char* kind : {"fonts", "cursors"}) {
            EXPECT_EQ(OfKind(closed, kind), OfKind(beforeAnyWindow_, kind)) << kind;
        }
    }
}

// Each of the ways Windows and the user end the program.
struct Ending {
    const char* name;
    void (*end)(HWND window);
};

const Ending kEndings[] = {
    {"AltF4", [](HWND window) { UiDriver(window).Press(VK_F4, {VK_MENU}); }},
    {"EndOfTheSession",
     [](HWND window) {
         // As Windows asks at log off or shut down: may the session end? Then: it ends. The
         // timeout only keeps a hung program from hanging the test.
         DWORD_PTR mayEnd = FALSE;
         ASSERT_NE(
             SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &mayEnd), 0);
         EXPECT_EQ(mayEnd, static_cast<DWORD_PTR>(TRUE)) << "the program lets the session end";
         DWORD_PTR ignored = 0;
         SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 5000, &ignored);
     }},
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class Ends : public Program, public ::testing::WithParamInterface<Ending> {};

TEST_P(Ends, WithStatusZeroAndNothingLeft) {
    GetParam().end(window_);
    ExpectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(Program, Ends, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace codbar::testing
