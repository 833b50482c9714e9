// FreeType and zbar for the font tests and the size probe: a face, glyphs rendered to one byte per
// pixel, code strings laid out into a picture and read back with zbar.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <zbar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fonttest {

class Face {
  public:
    explicit Face(const std::string& path) {
        if (FT_Init_FreeType(&library_) != 0) {
            throw std::runtime_error("FreeType did not start");
        }
        if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw std::runtime_error("cannot open " + path);
        }
    }
    ~Face() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face get() const { return face_; }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// A rendered glyph: one byte of coverage per pixel (0 light .. 255 ink; mono gives 0 or 255).
struct Glyph {
    int left = 0;  // bitmap_left
    int top = 0;   // bitmap_top
    int width = 0;
    int rows = 0;
    FT_Pos advance = 0;          // 26.6
    FT_Fixed linearAdvance = 0;  // 16.16, unhinted
    std::vector<unsigned char> coverage;

    unsigned char At(int x, int y) const {
        return coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)];
    }
    bool Ink(int x, int y) const { return At(x, y) >= 128; }
    bool Empty() const {
        return std::none_of(coverage.begin(), coverage.end(),
                            [](unsigned char c) { return c != 0; });
    }
};

// Renders glyph `index`; `load` as for FT_Load_Glyph (FT_LOAD_TARGET_MONO renders black and
// white), `shift` moves the outline right by that many 1/64 pixels first.
inline Glyph Render(FT_Face face, FT_UInt index, FT_Int32 load = FT_LOAD_TARGET_MONO,
                    FT_Pos shift = 0) {
    Glyph g;
    if (FT_Load_Glyph(face, index, load) != 0) {
        throw std::runtime_error("glyph " + std::to_string(index) + " does not load");
    }
    const FT_GlyphSlot slot = face->glyph;
    if (shift != 0) {
        FT_Outline_Translate(&slot->outline, shift, 0);
    }
    const bool mono =
        (load & FT_LOAD_TARGET_MONO) == FT_LOAD_TARGET_MONO && (load & FT_LOAD_NO_HINTING) == 0;
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
        throw std::runtime_error("glyph " + std::to_string(index) + " does not render");
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.advance = slot->advance.x;
    g.linearAdvance = slot->linearHoriAdvance;
    g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < g.width; ++x) {
            const unsigned char c =
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                    ? static_cast<unsigned char>(((line[x / 8] >> (7 - x % 8)) & 1) * 255)
                    : line[x];
            g.coverage[static_cast<std::size_t>(y * g.width + x)] = c;
        }
    }
    return g;
}

// A grey picture, 255 white; ink is composited as coverage over what is there.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 255) {}
    unsigned char& At(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    void Draw(const Glyph& g, int penX, int baseline) {
        for (int y = 0; y < g.rows; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const int px = penX + g.left + x, py = baseline - g.top + y;
                if (px < 0 || py < 0 || px >= width || py >= height) {
                    continue;
                }
                unsigned char& p = At(px, py);
                p = static_cast<unsigned char>(p * (255 - g.At(x, y)) / 255);
            }
        }
    }
};

// Glyphs of one face at its current size, rendered once.
class GlyphCache {
  public:
    explicit GlyphCache(FT_Face face, FT_Int32 load = FT_LOAD_TARGET_MONO)
        : face_(face), load_(load) {}
    const Glyph& For(unsigned char code) {
        auto it = glyphs_.find(code);
        if (it == glyphs_.end()) {
            it = glyphs_.emplace(code, Render(face_, FT_Get_Char_Index(face_, code), load_)).first;
        }
        return it->second;
    }

  private:
    FT_Face face_;
    FT_Int32 load_;
    std::map<unsigned char, Glyph> glyphs_;
};

// The code string laid out at whole-pixel advances (as the hinted glyphs give them), with a
// margin all round; `baseline` receives the baseline's row.
inline Picture LayOut(GlyphCache& glyphs, const std::string& code, int margin, int* baseline) {
    FT_Pos width = 0;
    int top = 0, bottom = 0;
    for (const char c : code) {
        const Glyph& g = glyphs.For(static_cast<unsigned char>(c));
        width += g.advance;
        top = std::max(top, g.top);
        bottom = std::max(bottom, g.rows - g.top);
    }
    Picture picture(static_cast<int>(width / 64) + 2 * margin, top + bottom + 2 * margin);
    FT_Pos pen = 64 * margin;
    *baseline = margin + top;
    for (const char c : code) {
        const Glyph& g = glyphs.For(static_cast<unsigned char>(c));
        picture.Draw(g, static_cast<int>(pen / 64), *baseline);
        pen += g.advance;
    }
    return picture;
}

// zbar set up for Interleaved 2 of 5 with vertical bars: every row scanned, no columns.
class Scanner {
  public:
    Scanner() {
        scanner_ = zbar::zbar_image_scanner_create();
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_I25, zbar::ZBAR_CFG_ENABLE, 1);
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_I25, zbar::ZBAR_CFG_MIN_LEN, 2);
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_NONE, zbar::ZBAR_CFG_X_DENSITY, 0);
        zbar::zbar_image_scanner_set_config(scanner_, zbar::ZBAR_NONE, zbar::ZBAR_CFG_Y_DENSITY, 1);
    }
    ~Scanner() { zbar::zbar_image_scanner_destroy(scanner_); }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Every symbol zbar finds, as "type:data".
    std::vector<std::string> Read(Picture& picture) {
        zbar::zbar_image_t* image = zbar::zbar_image_create();
        zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(image, static_cast<unsigned>(picture.width),
                                  static_cast<unsigned>(picture.height));
        zbar::zbar_image_set_data(image, picture.pixels.data(), picture.pixels.size(), nullptr);
        std::vector<std::string> found;
        if (zbar::zbar_scan_image(scanner_, image) > 0) {
            for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(image); s != nullptr;
                 s = zbar::zbar_symbol_next(s)) {
                found.push_back(
                    std::string(zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(s))) + ":" +
                    zbar::zbar_symbol_get_data(s));
            }
        }
        zbar::zbar_image_destroy(image);
        return found;
    }

  private:
    zbar::zbar_image_scanner_t* scanner_;
};

}  // namespace fonttest
