/* barlab_itf: Interleaved 2 of 5 (ITF) and ITF-14 code strings, element widths and images.
 *
 * A plain C interface (C99 or C++) to the encoder of the Barlab ITF fonts and of itfcode. It holds
 * no struct, so that a caller built against one version runs with the next:
 *
 *  - Every function that writes text or bytes takes the caller's buffer and its size, and returns
 *    the length it needs (without the terminating NUL of a text): call it with no buffer (NULL,
 *    0) to ask, then again with room. A text is written with its NUL when `size` exceeds its
 *    length; when the buffer is too small nothing is written (a text buffer gets an empty string).
 *  - A negative return value is a status (BARLAB_ITF_REFUSED and the others below). The reason
 *    and the column of a refusal, worded as itfcode words them, are kept in the context given to
 *    the call, and read with barlab_itf_reason() and barlab_itf_column().
 *  - A context (barlab_itf_context) holds the image options and the last call's status. Contexts
 *    are independent: one per thread, and threads never meet. Every function also takes NULL for
 *    its context: it then works with the default options and keeps no reason.
 *  - Texts in: UTF-8 (char) or UTF-16 (barlab_itf_wchar: wchar_t on Windows) with their length
 *    in code units, or -1 for a text that ends with a NUL. The code string out: the same
 *    encoding as the text in. Lengths are ints: no text beyond 1,000,000 units is taken.
 *
 * On 32-bit Windows the functions are __stdcall, exported under their plain names, so that VBA,
 * VB6 and Delphi can declare them.
 */
#ifndef BARLAB_ITF_H
#define BARLAB_ITF_H

#if defined(_WIN32)
#include <wchar.h>
typedef wchar_t barlab_itf_wchar;
#define BARLAB_ITF_CALL __stdcall
#if defined(BARLAB_ITF_BUILDING)
#define BARLAB_ITF_API __declspec(dllexport)
#else
#define BARLAB_ITF_API __declspec(dllimport)
#endif
#else
typedef unsigned short barlab_itf_wchar; /* a UTF-16 code unit */
#define BARLAB_ITF_CALL
#if defined(BARLAB_ITF_BUILDING)
#define BARLAB_ITF_API __attribute__((visibility("default")))
#else
#define BARLAB_ITF_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses: 0, or a negative return value. */
#define BARLAB_ITF_OK 0
#define BARLAB_ITF_REFUSED (-1)      /* the text was refused: barlab_itf_reason() says why */
#define BARLAB_ITF_BAD_ARGUMENT (-2) /* a mode, indicator, option, length or buffer out of range */
#define BARLAB_ITF_BAD_OPTIONS (-3)  /* the image options do not go together, or miss GS1's sizes */
#define BARLAB_ITF_TOO_LARGE (-4)    /* the image would have too many pixels */
#define BARLAB_ITF_NO_MEMORY (-5)

/* Modes: how a text is checked and encoded, as itfcode's options. */
#define BARLAB_ITF_PLAIN 0 /* the digits as given: an even number */
#define BARLAB_ITF_CHECK 1 /* the check digit appended: an odd number (itfcode --check) */
#define BARLAB_ITF_ITF14 2 /* 13 digits get their check digit, 14 have it verified (--itf14) */
#define BARLAB_ITF_GTIN 3  /* a GTIN-8, -12, -13 or -14, encoded as its GTIN-14 (--gtin) */

/* No indicator digit: a GTIN is only padded with zeros to 14 digits. */
#define BARLAB_ITF_NO_INDICATOR (-1)

/* Image options, set with barlab_itf_set_option(); each is itfcode's option of the same name. */
#define BARLAB_ITF_X_MM 1          /* the module in mm, 0.05 to 10 (default 0.33, ITF-14 0.495) */
#define BARLAB_ITF_HEIGHT_MM 2     /* the bar height in mm, 1 to 1000 */
#define BARLAB_ITF_BEARER 3        /* 1: the bearer frame (always for ITF-14) */
#define BARLAB_ITF_BEARER_MM 4     /* the frame this thick in mm, 0.1 to 50 (drawn then) */
#define BARLAB_ITF_TEXT 5          /* 1: the digits under the bars (always for ITF-14) */
#define BARLAB_ITF_NO_TEXT 6       /* 1: no digits, also for ITF-14 */
#define BARLAB_ITF_BWR_MM 7        /* bar width reduction in mm, 0 to 1 */
#define BARLAB_ITF_BWR 8           /* bar width reduction in PNG dots, 0 to 100 */
#define BARLAB_ITF_DPI 9           /* the PNG's resolution, 72 to 2400 (default 300) */
#define BARLAB_ITF_DEPTH 10        /* the PNG's bits a pixel: 1 (default) or 8 */
#define BARLAB_ITF_NO_GS1_LIMITS 11 /* 1: an ITF-14 may be drawn under GS1's sizes */
#define BARLAB_ITF_BEARER_STYLE 12  /* BARLAB_ITF_BEARER_FRAME (default) or _BARS, below */
#define BARLAB_ITF_LABEL_WIDTH_MM 13  /* the ZPL label across the print head, 1 to 2000 (101.6) */
#define BARLAB_ITF_LABEL_LENGTH_MM 14 /* the ZPL label along the feed, 1 to 2000 (152.4) */

/* Bearer styles: the whole frame, or (for labels) its top and bottom bars only. */
#define BARLAB_ITF_BEARER_FRAME 0
#define BARLAB_ITF_BEARER_BARS 1

typedef struct barlab_itf_context barlab_itf_context;

/* A context with the default options, or NULL when there is no memory; freed with
 * barlab_itf_context_free() (which takes NULL too). */
BARLAB_ITF_API barlab_itf_context* BARLAB_ITF_CALL barlab_itf_context_new(void);
BARLAB_ITF_API void BARLAB_ITF_CALL barlab_itf_context_free(barlab_itf_context* context);

/* Sets an image option of `context`; BARLAB_ITF_BAD_ARGUMENT (with the reason) when the option
 * is unknown or its value out of range. barlab_itf_reset_options() restores the defaults. */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_set_option(barlab_itf_context* context, int option,
                                                         double value);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_reset_options(barlab_itf_context* context);

/* The status of the last call made with `context`, and for a refusal the column where it is (in
 * characters from 1; 0 for the whole text) and the reason, as UTF-8 or UTF-16. */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_status(const barlab_itf_context* context);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_column(const barlab_itf_context* context);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_reason(const barlab_itf_context* context, char* out,
                                                     int size);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_reason_w(const barlab_itf_context* context,
                                                       barlab_itf_wchar* out, int size);

/* The library's version as text, "2.0.0", and as a number, 0x020000 for 2.0.0. */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_version(char* out, int size);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_version_number(void);

/* The modulo-10 check digit (0-9) of one or more digits 0-9, weight 3 on the rightmost. */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_check_digit(barlab_itf_context* context,
                                                          const char* digits, int length);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_check_digit_w(barlab_itf_context* context,
                                                            const barlab_itf_wchar* digits,
                                                            int length);

/* The GTIN-14 (14 digits) of a GTIN-8, -12, -13 or -14 with its check digit, as itfcode --gtin
 * makes it: padded with zeros, or with `indicator` (0-8) in front and a new check digit. */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_gtin14(barlab_itf_context* context, const char* gtin,
                                                     int length, int indicator, char* out,
                                                     int size);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_gtin14_w(barlab_itf_context* context,
                                                       const barlab_itf_wchar* gtin, int length,
                                                       int indicator, barlab_itf_wchar* out,
                                                       int size);

/* The code string of `text` in `mode` (BARLAB_ITF_PLAIN...; `indicator` for BARLAB_ITF_GTIN
 * only), for the Barlab ITF fonts: a start character, one per pair of digits, a stop character,
 * characters U+0021 to U+00CA. An empty text gives an empty code string. */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_encode(barlab_itf_context* context, const char* text,
                                                     int length, int mode, int indicator,
                                                     char* out, int size);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_encode_w(barlab_itf_context* context,
                                                       const barlab_itf_wchar* text, int length,
                                                       int mode, int indicator,
                                                       barlab_itf_wchar* out, int size);

/* The widths of the symbol's bars and spaces in modules (1 narrow, 3 wide), bar first: the
 * start pattern, ten per pair of digits, the stop pattern. Returns their count. */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_elements(barlab_itf_context* context,
                                                       const char* text, int length, int mode,
                                                       int indicator, unsigned char* out,
                                                       int size);

/* The symbol as an SVG file (UTF-8 text) or a PNG file (bytes, no NUL), drawn with the context's
 * image options as itfcode --svg and --png draw it. An empty text gives no image (length 0). */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_svg(barlab_itf_context* context, const char* text,
                                                  int length, int mode, int indicator, char* out,
                                                  int size);
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_png(barlab_itf_context* context, const char* text,
                                                  int length, int mode, int indicator,
                                                  unsigned char* out, int size);

/* The symbol as a ZPL label (text) for a thermal printer, as itfcode --zpl writes it: one
 * ^XA...^XZ label of the context's label size (BARLAB_ITF_LABEL_WIDTH_MM, _LENGTH_MM), drawn in
 * the dots of BARLAB_ITF_DPI, which must be the printer's own, 203, 300 or 600. An empty text
 * gives no label (length 0); BARLAB_ITF_TOO_LARGE when the symbol does not fit the label. */
BARLAB_ITF_API int BARLAB_ITF_CALL barlab_itf_zpl(barlab_itf_context* context, const char* text,
                                                  int length, int mode, int indicator, char* out,
                                                  int size);

#ifdef __cplusplus
}
#endif

#endif /* BARLAB_ITF_H */
