// Resource identifiers, shared by the .rc files and the code.
#pragma once

#define IDI_CODBAR 1
#define IDC_LINK_HAND 101
// The program's own barcode font, a TrueType file.
#define IDR_BARCODE_FONT 201
// The preview's context menu and the window's keyboard shortcuts.
#define IDR_PREVIEW_MENU 301
#define IDR_ACCELERATORS 302
// Commands of the menu and the shortcuts, clear of the controls' identifiers (101 and up).
#define IDM_COPY_PICTURE 40001
