/* The C interface as a C99 caller sees it: every function through barlab_itf.h alone, natively
 * and (built with MinGW) in barlab_itf.dll under Wine. Prints "N passed, N failed". */
#include <stdio.h>
#include <string.h>

#include "barlab_itf.h"

/* Running totals that Check alone changes and main reads at the end. A failed check only adds to
   them and the test goes on, so one broken call can bring several FAIL lines after it. */
static int passed, failed;

static void Check(int ok, const char* what, int line) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        printf("FAIL line %d: %s\n", line, what);
    }
}
/* The condition is evaluated once, and its source text and the line of use go into the message. It
   expands to one expression without a semicolon, so it can stand as the unbraced branch of an if
   with an else, as TestGtin13ShortPath needs. */
#define CHECK(condition) Check((condition) != 0, #condition, __LINE__)

/* A UTF-16 copy of an ASCII text. */
static void Widen(const char* text, barlab_itf_wchar* out) {
    /* The value assigned is also the loop's test, so the terminator is copied before the loop ends
       and `out` needs one unit more than the text has characters. The cast through unsigned char
       keeps a byte of 0x80 or more from being sign-extended. */
    while ((*out++ = (barlab_itf_wchar)(unsigned char)*text++) != 0) {
    }
}

static int WideEquals(const barlab_itf_wchar* wide, const char* latin1) {
    /* A shorter `wide` stops here, as its 0 differs from any character still expected, so nothing
       past its terminator is read. A longer one is caught by the last line. Latin-1 bytes equal
       their UTF-16 units: 0xC9 is U+00C9. */
    for (; *latin1; ++wide, ++latin1) {
        if (*wide != (barlab_itf_wchar)(unsigned char)*latin1) return 0;
    }
    return *wide == 0;
}

/* The reason of the last refusal in `context`, read as a caller does: length first. */
static const char* Reason(barlab_itf_context* context) {
    /* One buffer for all calls: the text returned holds only until the next call. A caller that
       needs two reasons at once must copy the first, as TestGtin13ShortPath does. */
    static char reason[512];
    const int length = barlab_itf_reason(context, NULL, 0);
    /* The length leaves out the terminator, so one equal to the buffer's size would not fit
       either. */
    if (length < 0 || length >= (int)sizeof reason) return "(no reason)";
    barlab_itf_reason(context, reason, (int)sizeof reason);
    return reason;
}

static void TestVersion(void) {
    char text[16];
    const int number = barlab_itf_version_number();
    char expected[16];
    /* The number packs major, minor and patch, the last two in 8 bits each: 0x020000 unpacks to
       "2.0.0". The expected text is built from the number, so the two must agree whatever the
       release, and the last check only sets a floor. */
    sprintf(expected, "%d.%d.%d", number >> 16, (number >> 8) & 0xFF, number & 0xFF);
    CHECK(barlab_itf_version(NULL, 0) == (int)strlen(expected));
    CHECK(barlab_itf_version(text, sizeof text) == (int)strlen(expected));
    CHECK(strcmp(text, expected) == 0);
    CHECK(number >= 0x020000);
}

static void TestCheckDigit(barlab_itf_context* c) {
    barlab_itf_wchar wide[32];
    /* A length of -1 reads up to the terminator. Weighted 3, 1, 3... from the right these digits
       sum to 89, and 1 brings that to a multiple of 10. */
    CHECK(barlab_itf_check_digit(c, "400638133393", -1) == 1);
    CHECK(barlab_itf_check_digit(c, "1234567", 7) == 0);
    CHECK(barlab_itf_check_digit(c, "12345670", 3) == 6); /* only the length given: 123 */
    Widen("400638133393", wide);
    CHECK(barlab_itf_check_digit_w(c, wide, -1) == 1);
    CHECK(barlab_itf_check_digit(c, "12a4", -1) == BARLAB_ITF_REFUSED);
    /* Status, column and reason belong to the last call on the context, so these checks must
       directly follow the refusal. Columns count from 1; the empty text below gives 0, as no
       character is at fault. */
    CHECK(barlab_itf_status(c) == BARLAB_ITF_REFUSED && barlab_itf_column(c) == 3);
    CHECK(strcmp(Reason(c), "'a' is not a digit 0-9") == 0);
    CHECK(barlab_itf_check_digit(c, "", 0) == BARLAB_ITF_REFUSED);
    CHECK(strcmp(Reason(c), "no digits") == 0 && barlab_itf_column(c) == 0);
    /* A success clears the last refusal. */
    CHECK(barlab_itf_check_digit(c, "0", -1) == 0 && barlab_itf_status(c) == BARLAB_ITF_OK);
    CHECK(barlab_itf_reason(c, NULL, 0) == 0);
    /* With no context to hold a status or a reason, the return value alone tells the refusal. */
    CHECK(barlab_itf_check_digit(NULL, "x", -1) == BARLAB_ITF_REFUSED);
}

static void TestGtin14(barlab_itf_context* c) {
    /* Exactly 14 digits and the terminator; the last call of this test offers one byte less. */
    char out[15];
    barlab_itf_wchar wide[32], wideOut[15];
    /* An indicator changes the check digit: a leading 1 weighs 3, so the sum goes from 89 to 92
       and the digit from 1 to 8. Zeros put in front add nothing, so the shorter GTINs keep theirs. */
    static const struct {
        const char* gtin;
        int indicator;
        const char* gtin14;
    } cases[] = {
        {"4006381333931", BARLAB_ITF_NO_INDICATOR, "04006381333931"},
        {"4006381333931", 1, "14006381333938"},
        {"96385074", BARLAB_ITF_NO_INDICATOR, "00000096385074"},
        {"036000291452", 0, "00036000291452"},
        {"10012345678902", BARLAB_ITF_NO_INDICATOR, "10012345678902"},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CHECK(barlab_itf_gtin14(c, cases[i].gtin, -1, cases[i].indicator, out, sizeof out) == 14);
        CHECK(strcmp(out, cases[i].gtin14) == 0);
        Widen(cases[i].gtin, wide);
        /* Room is counted in UTF-16 units here, not bytes: sizeof wideOut would claim more than
           there is. */
        CHECK(barlab_itf_gtin14_w(c, wide, -1, cases[i].indicator, wideOut, 15) == 14);
        CHECK(WideEquals(wideOut, cases[i].gtin14));
    }
    CHECK(barlab_itf_gtin14(c, "4006381333932", -1, BARLAB_ITF_NO_INDICATOR, out, sizeof out) ==
          BARLAB_ITF_REFUSED);
    CHECK(barlab_itf_column(c) == 13);
    CHECK(strcmp(Reason(c), "check digit '2' of the GTIN-13 is wrong, expected '1'") == 0);
    /* This text already has 14 digits, so an indicator asked for as well is refused. The 9 below
       is a bad argument instead, whatever the text. */
    CHECK(barlab_itf_gtin14(c, "10012345678902", -1, 1, out, sizeof out) == BARLAB_ITF_REFUSED);
    CHECK(barlab_itf_gtin14(c, "4006381333931", -1, 9, out, sizeof out) ==
          BARLAB_ITF_BAD_ARGUMENT);
    /* Too small a buffer: the length, and an empty string. */
    CHECK(barlab_itf_gtin14(c, "4006381333931", -1, BARLAB_ITF_NO_INDICATOR, out, 14) == 14);
    CHECK(out[0] == '\0');
}

static void TestEncode(barlab_itf_context* c) {
    char out[64];
    barlab_itf_wchar wide[64], wideOut[64];
    /* In these rows each pair's character is its value plus 33: 12 gives '-' (45) and 34 gives 'C'
       (67), between the start \xC9 and the stop \xCA. A hex escape takes in every hex digit after
       it, so a code whose first pair gives 0-9, A-F or a-f (15 gives '0') needs its literal split
       after \xC9. */
    static const struct {
        const char* text;
        int mode, indicator;
        const char* code; /* Latin-1: the characters U+00nn */
    } cases[] = {
        {"1234", BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, "\xC9-C\xCA"},
        {"1234567", BARLAB_ITF_CHECK, BARLAB_ITF_NO_INDICATOR, "\xC9-CYg\xCA"},
        {"1234567890123", BARLAB_ITF_ITF14, BARLAB_ITF_NO_INDICATOR, "\xC9-CYo{-@\xCA"},
        {"4006381333931", BARLAB_ITF_GTIN, 1, "\xC9/!`rBHG\xCA"},
        {"", BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, ""},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const int n = (int)strlen(cases[i].code);
        int utf8 = 0, k;
        char expected[64];
        for (k = 0; k < n; ++k) { /* the code string in UTF-8 */
            const unsigned char ch = (unsigned char)cases[i].code[k];
            if (ch < 0x80) {
                expected[utf8++] = (char)ch;
            } else {
                /* Two bytes for U+0080 to U+00FF: 0xC9 becomes 0xC3 0x89. So "1234" is 4 units in
                   UTF-16 but 6 bytes in UTF-8, which is why the two calls below expect different
                   lengths. */
                expected[utf8++] = (char)(0xC0 | (ch >> 6));
                expected[utf8++] = (char)(0x80 | (ch & 0x3F));
            }
        }
        expected[utf8] = '\0';
        CHECK(barlab_itf_encode(c, cases[i].text, -1, cases[i].mode, cases[i].indicator, NULL, 0) ==
              utf8);
        CHECK(barlab_itf_encode(c, cases[i].text, -1, cases[i].mode, cases[i].indicator, out,
                                sizeof out) == utf8);
        CHECK(strcmp(out, expected) == 0);
        Widen(cases[i].text, wide);
        CHECK(barlab_itf_encode_w(c, wide, -1, cases[i].mode, cases[i].indicator, wideOut, 64) ==
              n);
        CHECK(WideEquals(wideOut, cases[i].code));
    }

    /* Refusals carry itfcode's reason and column, in UTF-8 and UTF-16. */
    CHECK(barlab_itf_encode(c, "12\xC3\xA9", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, out,
                            sizeof out) == BARLAB_ITF_REFUSED);
    CHECK(barlab_itf_column(c) == 3);
    CHECK(strcmp(Reason(c), "'\xC3\xA9' (U+00E9) is not a digit 0-9") == 0);
    /* 31 units, as the accented letter is one unit in UTF-16; the same reason takes 32 bytes in
       UTF-8. */
    CHECK(barlab_itf_reason_w(c, wideOut, 64) == 31 && wideOut[1] == 0xE9);
    CHECK(barlab_itf_encode(c, "1234567", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, out,
                            sizeof out) == BARLAB_ITF_REFUSED);
    CHECK(strcmp(Reason(c), "7 digits, an odd number: ITF takes pairs (--check adds a digit)") ==
          0);
    /* With 14 digits this mode verifies the last one, where the table's 13 digits had one added:
       1234567890123 calls for 1, not 4. */
    CHECK(barlab_itf_encode(c, "12345678901234", -1, BARLAB_ITF_ITF14, BARLAB_ITF_NO_INDICATOR,
                            out, sizeof out) == BARLAB_ITF_REFUSED);
    CHECK(barlab_itf_column(c) == 14);
    CHECK(strcmp(Reason(c), "check digit '4' is wrong, expected '1'") == 0);
    wide[0] = 0xD800; /* a lone surrogate reads as U+FFFD, as itfcode reads UTF-16 */
    wide[1] = '1';
    /* The length is given because `wide` has no terminator after these two units, only what
       earlier cases left there. */
    CHECK(barlab_itf_encode_w(c, wide, 2, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, wideOut,
                              64) == BARLAB_ITF_REFUSED);
    CHECK(strcmp(Reason(c), "'\xEF\xBF\xBD' (U+FFFD) is not a digit 0-9") == 0);

    /* Arguments out of range. */
    CHECK(barlab_itf_encode(c, "12", -1, 4, BARLAB_ITF_NO_INDICATOR, out, sizeof out) ==
          BARLAB_ITF_BAD_ARGUMENT);
    CHECK(barlab_itf_encode(c, "12", -1, BARLAB_ITF_PLAIN, 1, out, sizeof out) ==
          BARLAB_ITF_BAD_ARGUMENT);
    /* A null buffer is accepted only with a size of 0, which asks for the length. */
    CHECK(barlab_itf_encode(c, "12", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, NULL, 5) ==
          BARLAB_ITF_BAD_ARGUMENT);
    CHECK(barlab_itf_encode(c, NULL, 2, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, out,
                            sizeof out) == BARLAB_ITF_BAD_ARGUMENT);
    /* Too small: nothing but an empty string; the length still told. */
    memset(out, 'x', sizeof out);
    /* The code takes 6 bytes and its terminator a seventh. The fill of 'x' shows that only the
       first byte was written. */
    CHECK(barlab_itf_encode(c, "1234", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, out, 6) ==
          6);
    CHECK(out[0] == '\0' && out[1] == 'x');
}

/* A GTIN-13 into a buffer of 20 bytes or more takes a short path; into 19, the general line
 * rules. Both must give the same code, or the same refusal with the same column and words, and
 * leave the context as the general path does. */
static void TestGtin13ShortPath(barlab_itf_context* c) {
    /* The literal with the NUL is in two parts because an octal escape takes up to three digits:
       joined, \0333 would be read as \033 and a 3. Lengths are given, as strlen would stop at that
       NUL. */
    static const struct {
        const char* text;
        int length;
    } cases[] = {
        {"4006381333931", 13}, /* right */
        {"9780201379624", 13}, /* right, the first pair 0 and 9 */
        {"0000000000000", 13}, /* right, all zeros */
        {"4006381333932", 13}, /* wrong check digit: column 13 */
        {"a006381333931", 13}, /* not a digit, first */
        {"400638133393x", 13}, /* not a digit, last */
        {"4006381\0"
         "333931",
         13},                  /* NUL inside, the length given */
        {"40063813339Ã©", 13}, /* 13 bytes, 12 characters */
        {"400638133393", 12},  /* 12 digits: a GTIN-12 */
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* 19 bytes hold any code of 14 digits: start, seven pairs and stop are 9 characters of at
           most 2 bytes, and the terminator. */
        char roomy[64], exact[19], reason[256];
        int column, status;
        const int general = barlab_itf_encode(c, cases[i].text, cases[i].length, BARLAB_ITF_GTIN,
                                              BARLAB_ITF_NO_INDICATOR, exact, sizeof exact);
        /* Status, column and reason are saved now, since the refusal provoked below overwrites
           them in the context. The reason goes to a local array because Reason's own buffer is
           used again for the comparison. */
        status = barlab_itf_status(c);
        column = barlab_itf_column(c);
        CHECK(barlab_itf_reason(c, reason, sizeof reason) >= 0);
        /* A refusal first, so that a success must clear it. */
        CHECK(barlab_itf_encode(c, "1", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, roomy,
                                sizeof roomy) == BARLAB_ITF_REFUSED);
        memset(roomy, 'x', sizeof roomy);
        CHECK(barlab_itf_encode(c, cases[i].text, cases[i].length, BARLAB_ITF_GTIN,
                                BARLAB_ITF_NO_INDICATOR, roomy, sizeof roomy) == general);
        CHECK(barlab_itf_status(c) == status && barlab_itf_column(c) == column);
        CHECK(strcmp(Reason(c), reason) == 0);
        if (general > 0)
            CHECK(strcmp(roomy, exact) == 0);
        else /* untouched, or an empty string: no part of a code */
            CHECK(roomy[0] == 'x' || roomy[0] == '\0');
        /* Without a context: the same length or status. */
        CHECK(barlab_itf_encode(NULL, cases[i].text, cases[i].length, BARLAB_ITF_GTIN,
                                BARLAB_ITF_NO_INDICATOR, roomy, sizeof roomy) == general);
    }
    /* Asking only for the length still verifies the check digit. */
    CHECK(barlab_itf_encode(c, "4006381333932", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, NULL,
                            0) == BARLAB_ITF_REFUSED);
    CHECK(barlab_itf_column(c) == 13);
    CHECK(strcmp(Reason(c), "check digit '2' of the GTIN-13 is wrong, expected '1'") == 0);
}

static void TestElements(barlab_itf_context* c) {
    unsigned char widths[64];
    /* 12: bars of 1 (W N N N W) and spaces of 2 (N W N N W), between start and stop. */
    static const unsigned char expected[] = {1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 3, 3, 3, 1, 1};
    /* 17 is 4 elements of start, 10 for the pair and 3 of stop, narrow as 1 and wide as 3. A
       GTIN-13 becomes 14 digits, so 7 pairs give the 70 below. */
    CHECK(barlab_itf_elements(c, "12", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, NULL, 0) ==
          17);
    CHECK(barlab_itf_elements(c, "12", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, widths,
                              sizeof widths) == 17);
    CHECK(memcmp(widths, expected, sizeof expected) == 0);
    CHECK(barlab_itf_elements(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR,
                              widths, sizeof widths) == 4 + 70 + 3);
    CHECK(barlab_itf_elements(c, "1", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, widths,
                              sizeof widths) == BARLAB_ITF_REFUSED);
}

static void TestImages(barlab_itf_context* c) {
    /* Static, as buffers of this size could overflow a small stack. `svg` also receives the ZPL
       text further down. */
    static char svg[200000];
    static unsigned char png[200000];
    int length;
    length = barlab_itf_svg(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR,
                            NULL, 0);
    CHECK(length > 100 && length < (int)sizeof svg);
    CHECK(barlab_itf_svg(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, svg,
                         sizeof svg) == length);
    CHECK(strncmp(svg, "<?xml", 5) == 0 && strstr(svg, "</svg>") != NULL);
    CHECK(strstr(svg, "mm\"") != NULL);
    /* This length is compared again after the options are reset, to show that the defaults are
       back; `length` must not be reassigned before that. */
    length = barlab_itf_png(c, "12", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, png,
                            sizeof png);
    CHECK(length > 50 && memcmp(png, "\x89PNG\r\n\x1a\n", 8) == 0);

    /* The options, checked as itfcode checks them. */
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_X_MM, 0.01) == BARLAB_ITF_BAD_ARGUMENT);
    CHECK(strcmp(Reason(c), "--x-mm takes a size in mm from 0.05 to 10; got 0.01") == 0);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_DEPTH, 4) == BARLAB_ITF_BAD_ARGUMENT);
    CHECK(barlab_itf_set_option(c, 99, 1) == BARLAB_ITF_BAD_ARGUMENT);
    /* Set_option checks a value by itself, so 0.33 passes; GS1's minimum depends on the mode and
       is applied only when drawing. Options stay in the context from call to call, so each step
       here builds on those before it. */
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_X_MM, 0.33) == BARLAB_ITF_OK);
    CHECK(barlab_itf_svg(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, svg,
                         sizeof svg) == BARLAB_ITF_BAD_OPTIONS);
    CHECK(strcmp(Reason(c),
                 "--x-mm 0.33 is under GS1's minimum of 0.495 mm for ITF-14: give more, or add "
                 "--no-gs1-limits to draw it anyway") == 0);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_NO_GS1_LIMITS, 1) == BARLAB_ITF_OK);
    CHECK(barlab_itf_svg(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, svg,
                         sizeof svg) > 0);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_BWR, 3) == BARLAB_ITF_OK);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_DPI, 203) == BARLAB_ITF_OK);
    /* The width, BWR and dpi were each accepted, and only drawing, which sees them together,
       refuses. */
    CHECK(barlab_itf_png(c, "12", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, png,
                         sizeof png) == BARLAB_ITF_BAD_OPTIONS);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_X_MM, 10) == BARLAB_ITF_OK);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_DPI, 2400) == BARLAB_ITF_OK);
    /* 10 mm at 2400 dpi is about 945 pixels a module, and 25 pairs of ten elements need at least
       250 modules: over 236,000 pixels across. */
    CHECK(barlab_itf_png(c, "12345678901234567890123456789012345678901234567890", -1,
                         BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, png,
                         sizeof png) == BARLAB_ITF_TOO_LARGE);
    CHECK(barlab_itf_reset_options(c) == BARLAB_ITF_OK);
    CHECK(barlab_itf_png(c, "12", -1, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, png,
                         sizeof png) == length);
    CHECK(barlab_itf_svg(c, "", 0, BARLAB_ITF_PLAIN, BARLAB_ITF_NO_INDICATOR, svg, sizeof svg) ==
          0);

    /* The bearer's style: bars only draw another ITF-14 than the frame. */
    length = barlab_itf_svg(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, svg,
                            sizeof svg);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_BEARER_STYLE, 2) == BARLAB_ITF_BAD_ARGUMENT);
    CHECK(strcmp(Reason(c), "--bearer-style takes frame (0) or bars (1); got 2") == 0);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_BEARER_STYLE, BARLAB_ITF_BEARER_BARS) ==
          BARLAB_ITF_OK);
    {
        static char bars[200000];
        const int barsLength = barlab_itf_svg(c, "4006381333931", -1, BARLAB_ITF_GTIN,
                                              BARLAB_ITF_NO_INDICATOR, bars, sizeof bars);
        /* Either difference is enough; the texts are compared only when their lengths are equal.
           `svg` must still hold the frame's drawing here, hence the separate buffer. */
        CHECK(barsLength > 0 && (barsLength != length || strcmp(bars, svg) != 0));
    }

    /* ZPL labels: the printer's dpi, the label's size, the length asked then written. */
    CHECK(barlab_itf_reset_options(c) == BARLAB_ITF_OK);
    /* Accepted as an option, since images may use it; only the ZPL call limits the dpi to the
       printers' three. */
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_DPI, 250) == BARLAB_ITF_OK);
    CHECK(barlab_itf_zpl(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, svg,
                         sizeof svg) == BARLAB_ITF_BAD_OPTIONS);
    CHECK(strcmp(Reason(c), "--zpl is for printers of 203, 300 or 600 dpi, not 250: give the "
                            "printer's own resolution") == 0);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_DPI, 203) == BARLAB_ITF_OK);
    length = barlab_itf_zpl(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, NULL,
                            0);
    CHECK(length > 100 && length < (int)sizeof svg);
    CHECK(barlab_itf_zpl(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, svg,
                         sizeof svg) == length);
    CHECK(strncmp(svg, "^XA", 3) == 0 && strstr(svg, "^XZ") != NULL && (int)strlen(svg) == length);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_LABEL_WIDTH_MM, 0.5) == BARLAB_ITF_BAD_ARGUMENT);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_LABEL_WIDTH_MM, 20) == BARLAB_ITF_OK);
    CHECK(barlab_itf_set_option(c, BARLAB_ITF_LABEL_LENGTH_MM, 20) == BARLAB_ITF_OK);
    /* The symbol has 77 elements, so even at 0.495 mm each it needs over 38 mm, more than the 20
       mm label. */
    CHECK(barlab_itf_zpl(c, "4006381333931", -1, BARLAB_ITF_GTIN, BARLAB_ITF_NO_INDICATOR, svg,
                         sizeof svg) == BARLAB_ITF_TOO_LARGE);
    CHECK(strlen(Reason(c)) > 0);
    CHECK(barlab_itf_reset_options(c) == BARLAB_ITF_OK);
}

int main(void) {
    /* One context serves all the tests, so whatever a test leaves in it reaches the next.
       TestImages, the only one to set options, resets them before it returns. */
    barlab_itf_context* context = barlab_itf_context_new();
    CHECK(context != NULL);
    TestVersion();
    TestCheckDigit(context);
    TestGtin14(context);
    TestEncode(context);
    TestGtin13ShortPath(context);
    TestElements(context);
    TestImages(context);
    barlab_itf_context_free(context);
    /* Freeing a null context must do nothing, as with free(). */
    barlab_itf_context_free(NULL);
    printf("%d passed, %d failed\n", passed, failed);
    /* The exit status lets a test runner see a failure without reading the output. */
    return failed == 0 ? 0 : 1;
}
