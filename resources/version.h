// The program's version, shared by the version record of the .rc file and by the code.
#pragma once

#define CODBAR_VERSION_MAJOR 2
#define CODBAR_VERSION_MINOR 0
#define CODBAR_VERSION_PATCH 0
#define CODBAR_VERSION_BUILD 0
#define CODBAR_VERSION_NUMBERS \
    CODBAR_VERSION_MAJOR, CODBAR_VERSION_MINOR, CODBAR_VERSION_PATCH, CODBAR_VERSION_BUILD
// As users see it: major and two-digit minor.
#define CODBAR_VERSION_TEXT "2.00"
