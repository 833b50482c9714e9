#include "main_form.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>
#include <utility>

#include "clipboard.h"
#include "code_text.h"
#include "copy_picture.h"
#include "dpi.h"
#include "itf_encoder.h"
#include "resource_ids.h"
#include "web_link.h"

namespace codbar {
namespace {

// The layout was drawn for the classic 8-point window font, MS Sans Serif; its TrueType
// successor keeps every caption inside its rectangle at any DPI (Tahoma, a little wider, would
// clip "Voici le résultat / Here is the result :" and "Fermer / Close").
constexpr wchar_t kWindowFontFace[] = L"Microsoft Sans Serif";
constexpr int kWindowFontSize = 800;  // hundredths of a point
constexpr wchar_t kLinkFontFace[] = L"MS Sans Serif";
constexpr int kLinkFontSize = 975;
constexpr COLORREF kLinkColor = RGB(0, 0, 255);

UniqueFont MakeFont(const wchar_t* face, int hundredthsOfPoint, BYTE charset, UINT dpi) {
    LOGFONTW lf{};
    lf.lfHeight = FontHeightForPoints(hundredthsOfPoint, dpi);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcsncpy_s(lf.lfFaceName, face, _TRUNCATE);
    return UniqueFont(CreateFontIndirectW(&lf));
}

std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::size_t IndexOf(ControlId id) {
    return static_cast<std::size_t>(&SpecOf(id) - kControls.data());
}

constexpr UINT_PTR kPreviewBoxSubclass = 1;

}  // namespace

// A multi-line text box asks the dialog keyboard interface for every key, which would keep Tab
// in the preview box and let Esc close the window. It only needs the arrows to scroll. A click
// in it is the preview's Click event, and its context menu is the window's, not the text box's.
LRESULT CALLBACK MainForm::PreviewBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR form) noexcept {
    switch (msg) {
        case WM_GETDLGCODE:
            return DefSubclassProc(hwnd, msg, wParam, lParam) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
        case WM_LBUTTONUP: {
            const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
            reinterpret_cast<MainForm*>(form)->label1_Click();
            return result;
        }
        case WM_CONTEXTMENU:
            reinterpret_cast<MainForm*>(form)->label1_ContextMenu(
                POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, PreviewBoxProc, kPreviewBoxSubclass);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

MainForm::~MainForm() {
    if (hwnd_) {
        DestroyWindow(hwnd_);
    }
}

bool MainForm::Register(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(instance, kClassName, &wc)) {
        return true;
    }
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    // Shared icons and cursors belong to the system; nothing to release.
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_CODBAR), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_SHARED));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_CODBAR), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
}

bool MainForm::Create(HINSTANCE instance, int showCommand) {
    instance_ = instance;
    if (!Register(instance)) {
        return false;
    }
    // The size is set in WM_CREATE, once the window knows the DPI of its monitor.
    if (!CreateWindowExW(kWindowExStyle, kClassName, kWindowCaption, kWindowStyle, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                         this)) {
        return false;
    }
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    return true;
}

HWND MainForm::Control(ControlId id) const { return controls_[IndexOf(id)]; }

LRESULT CALLBACK MainForm::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<MainForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) {
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    const LRESULT result = self->HandleMessage(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->OnNcDestroy();
    }
    return result;
}

LRESULT MainForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    switch (msg) {
        case WM_CREATE:
            return OnCreate() ? 0 : -1;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_SETCURSOR:
            return OnSetCursor(reinterpret_cast<HWND>(wParam))
                       ? TRUE
                       : DefWindowProcW(hwnd_, msg, wParam, lParam);
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return 0;
        case WM_ENDSESSION:
            OnEndSession(wParam != FALSE);
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        default:
            return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

bool MainForm::OnCreate() {
    linkCursor_.reset(static_cast<HCURSOR>(LoadImageW(instance_, MAKEINTRESOURCEW(IDC_LINK_HAND),
                                                      IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE)));

    accelerators_ = LoadAcceleratorsW(instance_, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    barcodeFontChoice_.Choose(instance_);

    // Created in tab order, so that the z-order the dialog keyboard interface walks is the tab
    // order; labels have no WS_TABSTOP and never take the focus.
    for (const ControlSpec* spec : ControlsInTabOrder()) {
        const ControlClass cls = ClassOf(spec->kind);
        HWND control = CreateWindowExW(
            cls.exStyle, cls.className, spec->text, StyleOf(*spec), 0, 0, 0, 0, hwnd_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec->id)), instance_, nullptr);
        if (!control) {
            return false;
        }
        controls_[IndexOf(spec->id)] = control;
    }
    // The input box takes any length; the result boxes must hold whatever it yields.
    for (ControlId id : {ControlId::Text1, ControlId::label5, ControlId::label1}) {
        SendMessageW(Control(id), EM_SETLIMITTEXT, 0, 0);
    }

    SetWindowSubclass(Control(ControlId::label1), PreviewBoxProc, kPreviewBoxSubclass,
                      reinterpret_cast<DWORD_PTR>(this));

    ApplyDpi(DpiOfWindow(hwnd_));
    SetFocus(Control(ControlId::Text1));
    return true;
}

void MainForm::OnCommand(int id, int notification) {
    // The commands of the menu (notification 0) and of the keyboard shortcuts (1).
    if (id == IDM_COPY_PICTURE) {
        CopyPicture_Click();
        return;
    }
    if (static_cast<ControlId>(id) == ControlId::Text1) {
        if (notification == EN_CHANGE) {
            Text1_Change();
        }
        return;
    }
    // BN_CLICKED and STN_CLICKED are both 0: a click on a button or on a link label. A second
    // click that makes a double click opens nothing more.
    if (notification != BN_CLICKED) {
        return;
    }
    switch (static_cast<ControlId>(id)) {
        case ControlId::COkey:
            COkey_Click();
            break;
        case ControlId::Command2:
            Command2_Click();
            break;
        case ControlId::Command1:
            Command1_Click();
            break;
        case ControlId::Label6:
            Label6_Click();
            break;
        case ControlId::Label8:
            Label8_Click();
            break;
        default:
            break;
    }
}

LRESULT MainForm::OnCtlColorStatic(HDC dc, HWND control) {
    const auto id = static_cast<ControlId>(GetDlgCtrlID(control));
    if (id == ControlId::label5 || id == ControlId::label1) {
        // The result boxes are read-only but keep the white of a text box, so that the barcode
        // stands on white as it will on paper.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    if (id == ControlId::Label6 || id == ControlId::Label8) {
        SetTextColor(dc, kLinkColor);
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

bool MainForm::OnSetCursor(HWND underCursor) {
    if (linkCursor_ &&
        (underCursor == Control(ControlId::Label6) || underCursor == Control(ControlId::Label8))) {
        SetCursor(linkCursor_.get());
        return true;
    }
    return false;
}

void MainForm::OnDpiChanged(UINT dpi, const RECT& suggested) {
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    ApplyDpi(dpi);
}

void MainForm::OnActivate(bool active) {
    // Give the focus back to the control that had it when the user left the window.
    if (!active) {
        focusBeforeDeactivation_ = GetFocus();
    } else if (focusBeforeDeactivation_ && IsChild(hwnd_, focusBeforeDeactivation_)) {
        SetFocus(focusBeforeDeactivation_);
    }
}

void MainForm::OnEndSession(bool ending) {
    // The session ends: close as the Close button does, so that the program ends with status 0
    // before Windows would have to stop it.
    if (ending) {
        DestroyWindow(hwnd_);
    }
}

void MainForm::OnDestroy() { PostQuitMessage(0); }

void MainForm::OnNcDestroy() {
    // The controls are gone: release what they drew with.
    hwnd_ = nullptr;
    controls_ = {};
    focusBeforeDeactivation_ = nullptr;
    windowFont_.reset();
    linkFont_.reset();
    barcodeFont_.reset();
    linkCursor_.reset();
    barcodeFontChoice_.Release();
}

MainForm::Conversion MainForm::Convert() const {
    const bool key = Button_GetCheck(Control(ControlId::COkey)) == BST_CHECKED;
    std::string chaine = ToEncoderText(WindowText(Control(ControlId::Text1)));
    const std::string code = itf::EncodeITF(chaine, key);
    if (code.empty()) {
        return {};
    }
    return {std::move(chaine), CodeStringToText(code)};
}

void MainForm::Text1_Change() {
    const std::wstring code = Convert().code;
    SetWindowTextW(Control(ControlId::label5), code.c_str());
    SetWindowTextW(Control(ControlId::label1), code.c_str());
}

void MainForm::COkey_Click() { Text1_Change(); }

void MainForm::Command2_Click() {
    // Copy: what label5 shows, start and stop characters included. A clipboard that another
    // program keeps open is given up on after a short wait, without a word.
    ReplaceClipboardText(hwnd_, WindowText(Control(ControlId::label5)));
}

void MainForm::Command1_Click() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

void MainForm::label1_Click() { SetFocus(Control(ControlId::Text1)); }

void MainForm::label1_ContextMenu(POINT screen) {
    // (-1, -1) comes from the keyboard (Shift+F10 or the menu key): the menu opens at the top
    // left of the preview, and the focus stays where it is. From the mouse it opens where the
    // click was, and the focus goes back to the input as after any click in the preview.
    const bool fromKeyboard = screen.x == -1 && screen.y == -1;
    if (fromKeyboard) {
        RECT box{};
        GetWindowRect(Control(ControlId::label1), &box);
        screen = POINT{box.left, box.top};
    }
    const UniqueMenu menu(LoadMenuW(instance_, MAKEINTRESOURCEW(IDR_PREVIEW_MENU)));
    if (menu) {
        // The chosen command comes back as WM_COMMAND, like a button's.
        TrackPopupMenuEx(GetSubMenu(menu.get(), 0), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON,
                         screen.x, screen.y, hwnd_, nullptr);
    }
    if (!fromKeyboard) {
        label1_Click();
    }
}

void MainForm::CopyPicture_Click() {
    // As Copy: with empty boxes the clipboard is only emptied.
    const Conversion shown = Convert();
    CopyBarcodePicture(hwnd_, shown.digits, shown.code);
}

void MainForm::Label6_Click() { OpenWebPage(ShellExecuteA(), hwnd_, FrenchPageUrl()); }

void MainForm::Label8_Click() { OpenWebPage(ShellExecuteA(), hwnd_, EnglishPageUrl()); }

ShellExecuteAFunction MainForm::ShellExecuteA() const {
    return shellExecuteForTesting_ ? shellExecuteForTesting_ : SystemShellExecuteA();
}

void MainForm::ApplyDpi(UINT dpi) {
    dpi_ = dpi;
    // The controls move to the new fonts before the old ones are deleted.
    UniqueFont windowFont = MakeFont(kWindowFontFace, kWindowFontSize, DEFAULT_CHARSET, dpi);
    UniqueFont linkFont = MakeFont(kLinkFontFace, kLinkFontSize, DEFAULT_CHARSET, dpi);
    UniqueFont barcodeFont = barcodeFontChoice_.Make(dpi);
    std::swap(windowFont_, windowFont);
    std::swap(linkFont_, linkFont);
    std::swap(barcodeFont_, barcodeFont);

    const int clientWidth = TwipsToPixels(kClientWidthTwips, dpi);
    const int clientHeight = TwipsToPixels(kClientHeightTwips, dpi);
    const SIZE size =
        WindowSizeForClient(clientWidth, clientHeight, kWindowStyle, kWindowExStyle, dpi);
    SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The frame Windows draws is not always the one of the new DPI: a per-monitor (V1) window,
    // which is what the manifest gets before Windows 10 1703, keeps the title bar and borders of
    // the system DPI on every monitor. Whatever the frame, the client area is the layout's.
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (client.right != clientWidth || client.bottom != clientHeight) {
        SetWindowPos(hwnd_, nullptr, 0, 0, size.cx + clientWidth - client.right,
                     size.cy + clientHeight - client.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }

    for (const ControlSpec& spec : kControls) {
        HWND control = Control(spec.id);
        const RECT r = PixelRect(spec.rect, dpi);
        MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        SendMessageW(control, WM_SETFONT,
                     reinterpret_cast<WPARAM>(FontFor(ClassOf(spec.kind).font)), FALSE);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

HFONT MainForm::FontFor(FontRole role) const {
    switch (role) {
        case FontRole::Link:
            return linkFont_.get();
        case FontRole::Barcode:
            return barcodeFont_.get();
        case FontRole::Window:
            break;
    }
    return windowFont_.get();
}

}  // namespace codbar
