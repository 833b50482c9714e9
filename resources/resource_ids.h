// Resource identifiers, shared by the .rc files and the code.
#pragma once

#define IDI_CODBAR 1
#define IDC_LINK_HAND 101
// The program's own barcode font, a TrueType file.
#define IDR_BARCODE_FONT 201
