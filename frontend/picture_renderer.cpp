#include "frontend/picture_renderer.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "frontend/colour_depth.h"
#include "frontend/frame.h"
#include "frontend/kitty_compression.h"
#include "frontend/palette_commands.h"

namespace frontend {

namespace {

using machine::Rgb;

// A display of any pixel shape fills a screen of this shape.
constexpr double displayAspect = 4.0 / 3.0;
// A cell's size where the terminal does not tell it: twice as tall as wide.
constexpr int assumedCellWidth = 8, assumedCellHeight = 16;
// The largest cell taken from the terminal, twice the cells of a large font on a 4K screen.
constexpr int largestCellWidth = 64, largestCellHeight = 128;

// Deletes every image the terminal shows and frees its data; no answer (q=2).
constexpr std::string_view kittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";
// An image sent in kitty's protocol, placed at the cursor without moving it (C=1), so that an
// image on the bottom row does not scroll the screen, and taken without an answer (q=2). Its
// id, 1 here, is set for each image afterwards.
constexpr std::string_view kittyImageStart = "\x1b_Ga=T,i=1,";
constexpr const char* kittyImage = "\x1b_Ga=T,i=1,f=%1,s=%2,v=%3,c=%4,r=%5,C=1,q=2,m=1\x1b\\";

std::string kittyDelete(int id) {
    return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The nearest of the first `count` PC text colours as a display shows them unchanged.
uint8_t nearestTextColour(Rgb c, int count) {
    static const std::array<Rgb, 16> colours = defaultTextColours();
    uint8_t best = 0;
    for (uint8_t i = 1; i < count; ++i) {
        if (distance(c, colours[i]) < distance(c, colours[best]))
            best = i;
    }
    return best;
}

Rgb unpack(gint packed) {
    if (packed < 0)
        return {};  // no colour: the black the picture stands on
    const auto p = static_cast<uint32_t>(packed);
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

struct CanvasConfig {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    ~CanvasConfig() { chafa_canvas_config_unref(config); }
    CanvasConfig(const CanvasConfig&) = delete;
    CanvasConfig& operator=(const CanvasConfig&) = delete;
    CanvasConfig() = default;
};

struct Canvas {
    ChafaCanvas* canvas;
    explicit Canvas(const ChafaCanvasConfig* config) : canvas(chafa_canvas_new(config)) {}
    ~Canvas() {
        if (canvas != nullptr)
            chafa_canvas_unref(canvas);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

// Hands libchafa the picture inside a black frame of this size, its top-left corner at (left,
// top). In RGBA: this libchafa misreads packed RGB rows whose length is no multiple of four
// bytes.
void drawInto(ChafaCanvas* canvas, const machine::GraphicsPicture& picture, int width, int height,
              int left, int top, std::vector<uint8_t>& rgba) {
    rgba.assign(static_cast<size_t>(width * height) * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0xFF;
    for (int y = 0; y < picture.height; ++y) {
        const Rgb* from = picture.pixels.data() + static_cast<ptrdiff_t>(y * picture.width);
        uint8_t* to = rgba.data() + static_cast<ptrdiff_t>(((top + y) * width + left) * 4);
        for (int x = 0; x < picture.width; ++x, to += 4) {
            to[0] = from[x].r;
            to[1] = from[x].g;
            to[2] = from[x].b;
        }
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width, height,
                                 width * 4);
}

}  // namespace

PicturePlacement placePicture(const PictureArea& area, GraphicsProtocol protocol) {
    PicturePlacement p;
    const bool known = area.cellWidth > 0 && area.cellHeight > 0;
    // The terminal's word is taken only within what a cell of a real screen can be: a hostile
    // or broken answer of thousands of pixels would make an image too large to allocate.
    p.cellWidth = known ? std::min(area.cellWidth, largestCellWidth) : assumedCellWidth;
    p.cellHeight = known ? std::min(area.cellHeight, largestCellHeight) : assumedCellHeight;
    const bool image = protocol == GraphicsProtocol::Sixel || protocol == GraphicsProtocol::Iterm;
    const int rows = std::max(0, image ? area.rows - 1 : area.rows);
    const int columns = std::max(0, area.columns);
    // The largest 4:3 screen in the terminal's pixels.
    const double width =
        std::min(static_cast<double>(columns * p.cellWidth), rows * p.cellHeight * displayAspect);
    const double height = width / displayAspect;
    if (protocol == GraphicsProtocol::Symbols) {
        // The symbols are stretched over whole cells: the nearest count keeps the shape best.
        p.columns = std::clamp(static_cast<int>(std::lround(width / p.cellWidth)), 0, columns);
        p.rows = std::clamp(static_cast<int>(std::lround(height / p.cellHeight)), 0, rows);
    } else {
        // An image keeps its shape exactly inside the cells it needs, black around it.
        p.columns = std::min(columns, static_cast<int>(std::ceil(width / p.cellWidth - 1e-6)));
        p.rows = std::min(rows, static_cast<int>(std::ceil(height / p.cellHeight - 1e-6)));
    }
    p.column = (columns - p.columns) / 2;
    p.row = (rows - p.rows) / 2;
    return p;
}

PictureRenderer::PictureRenderer() {
    // Every sequence libchafa knows, as a new object of our own.
    sequences_ = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    GError* error = nullptr;
    if (!chafa_term_info_set_seq(sequences_, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1,
                                 kittyImage, &error))
        g_clear_error(&error);
    setProfile(profile_, protocol_);
}

PictureRenderer::~PictureRenderer() {
    if (symbols_ != nullptr)
        chafa_symbol_map_unref(symbols_);
    chafa_term_info_unref(sequences_);
}

void PictureRenderer::setProfile(const TerminalProfile& profile, GraphicsProtocol protocol) {
    profile_ = profile;
    protocol_ = protocol;
    if (symbols_ != nullptr)
        chafa_symbol_map_unref(symbols_);
    symbols_ = chafa_symbol_map_new();
    // The Linux console's font holds the PC's own block characters (full, halves) and none of
    // the quarters and eighths that terminal fonts of today have.
    const auto tags =
        profile_.palette == PaletteControl::LinuxConsole
            ? CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_HALF
            : CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_BLOCK;
    chafa_symbol_map_add_by_tags(symbols_, static_cast<ChafaSymbolTags>(tags));
    invalidate();
}

void PictureRenderer::invalidate() {
    cells_.clear();
    placement_ = PicturePlacement{};
    area_ = PictureArea{};
    terminal_->forget();
}

TerminalProfile PictureRenderer::penProfile() const {
    // The picture's colours go as they are; only the Linux console, which knows no more than
    // its 16 slots, gets the nearest of those.
    TerminalProfile p = profile_;
    if (p.palette == PaletteControl::Osc4)
        p.palette = PaletteControl::None;
    return p;
}

Ink PictureRenderer::black() const {
    if (profile_.palette == PaletteControl::LinuxConsole)
        return 0;
    return profile_.depth == ColourDepth::Xterm256 ? 16 : 0;
}

std::string PictureRenderer::clearToBlack() const {
    std::string out = "\x1b[?25l";
    // The Linux console's slots hold the text colours of the last text screen: the picture
    // is drawn in those of a display nobody reprogrammed.
    if (profile_.palette == PaletteControl::LinuxConsole)
        out += setSlots(PaletteControl::LinuxConsole, defaultTextColours(), std::nullopt);
    // An erase fills with the current background, as terminals of today do.
    out += penChange(std::nullopt, Pen{black(), black(), false, false}, penProfile());
    out += "\x1b[H\x1b[2J";
    return out;
}

bool PictureRenderer::symbolCells(const machine::GraphicsPicture& picture,
                                  const PicturePlacement& place,
                                  std::vector<SymbolCell>& cells) const {
    CanvasConfig config;
    chafa_canvas_config_set_geometry(config.config, place.columns, place.rows);
    chafa_canvas_config_set_cell_geometry(config.config, place.cellWidth, place.cellHeight);
    chafa_canvas_config_set_pixel_mode(config.config, CHAFA_PIXEL_MODE_SYMBOLS);
    const bool indexed =
        profile_.palette != PaletteControl::LinuxConsole && profile_.depth == ColourDepth::Xterm256;
    // The 240 entries of the 256 that every terminal shows alike (not its 16 own colours).
    chafa_canvas_config_set_canvas_mode(
        config.config, indexed ? CHAFA_CANVAS_MODE_INDEXED_240 : CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(config.config, symbols_);
    chafa_canvas_config_set_bg_color(config.config, 0x000000);
    Canvas canvas(config.config);
    if (canvas.canvas == nullptr)
        return false;
    drawInto(canvas.canvas, picture, picture.width, picture.height, 0, 0, rgba_);
    cells.resize(static_cast<size_t>(place.columns * place.rows));
    for (int row = 0; row < place.rows; ++row) {
        for (int column = 0; column < place.columns; ++column) {
            SymbolCell& cell = cells[static_cast<size_t>(row * place.columns + column)];
            cell.ch = chafa_canvas_get_char_at(canvas.canvas, column, row);
            gint fg = 0, bg = 0;
            if (indexed) {
                chafa_canvas_get_raw_colors_at(canvas.canvas, column, row, &fg, &bg);
                cell.pen.fg = fg < 0 ? black() : static_cast<Ink>(fg);
                cell.pen.bg = bg < 0 ? black() : static_cast<Ink>(bg);
            } else {
                chafa_canvas_get_colors_at(canvas.canvas, column, row, &fg, &bg);
                const Rgb f = unpack(fg), b = unpack(bg);
                if (profile_.palette == PaletteControl::LinuxConsole) {
                    // Its backgrounds are the eight dark colours.
                    cell.pen.fg = nearestTextColour(f, 16);
                    cell.pen.bg = nearestTextColour(b, 8);
                } else {
                    cell.pen.fg = static_cast<Ink>(f.r) << 16 | static_cast<Ink>(f.g) << 8 | f.b;
                    cell.pen.bg = static_cast<Ink>(b.r) << 16 | static_cast<Ink>(b.g) << 8 | b.b;
                }
            }
            // Cells are compared by what shows: a blank's background, a full block's foreground.
            if (cell.ch == U' ')
                cell.pen.fg = cell.pen.bg;
            if (cell.ch == U'█')
                cell.pen.bg = cell.pen.fg;
        }
    }
    return true;
}

void PictureRenderer::drawSymbols(std::string& out, const std::vector<SymbolCell>& cells,
                                  bool all) {
    const PicturePlacement& p = placement_;
    const TerminalProfile profile = penProfile();
    for (int row = 0; row < p.rows; ++row) {
        for (int column = 0; column < p.columns; ++column) {
            const size_t i = static_cast<size_t>(row * p.columns + column);
            if (!all && cells[i] == cells_[i])
                continue;
            const int x = p.column + column, y = p.row + row;
            out += cursorMove(terminal_->at, x, y);
            // A blank shows no foreground, a full block no background: the pen keeps what it has.
            PenNeed need{cells[i].pen};
            need.anyFg = cells[i].ch == U' ';
            need.anyBg = cells[i].ch == U'█';
            const Pen pen = penMeeting(terminal_->pen, need);
            out += penChange(terminal_->pen, pen, profile);
            terminal_->pen = pen;
            appendUtf8(out, cells[i].ch);
            // In the terminal's last column the cursor waits to wrap: where it is then is not
            // certain.
            if (x + 1 < area_.columns)
                terminal_->at = CellPosition{x + 1, y};
            else
                terminal_->at.reset();
        }
    }
    cells_ = cells;
}

std::optional<std::string> PictureRenderer::image(const machine::GraphicsPicture& picture,
                                                  const PicturePlacement& place) const {
    // The 4:3 screen in the terminal's pixels, inside the placement's cells.
    const double screenWidth = std::min(static_cast<double>(place.columns * place.cellWidth),
                                        place.rows * place.cellHeight * displayAspect);
    const double screenHeight = screenWidth / displayAspect;
    // A sixel's pixels are the terminal's. Kitty and iTerm2 scale an image to the cells it is
    // given: there the picture's own pixels are enough, and cost a fraction of the bytes.
    int cellWidth = place.cellWidth, cellHeight = place.cellHeight;
    if (protocol_ != GraphicsProtocol::Sixel) {
        const double columns = screenWidth / place.cellWidth,
                     rows = screenHeight / place.cellHeight;
        cellWidth = std::clamp(static_cast<int>(std::ceil(picture.width / columns - 1e-6)), 1,
                               place.cellWidth);
        cellHeight = std::clamp(static_cast<int>(std::ceil(picture.height / rows - 1e-6)), 1,
                                place.cellHeight);
    }
    CanvasConfig config;
    chafa_canvas_config_set_geometry(config.config, place.columns, place.rows);
    chafa_canvas_config_set_cell_geometry(config.config, cellWidth, cellHeight);
    chafa_canvas_config_set_pixel_mode(
        config.config, protocol_ == GraphicsProtocol::Sixel   ? CHAFA_PIXEL_MODE_SIXELS
                       : protocol_ == GraphicsProtocol::Kitty ? CHAFA_PIXEL_MODE_KITTY
                                                              : CHAFA_PIXEL_MODE_ITERM2);
    chafa_canvas_config_set_canvas_mode(config.config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_bg_color(config.config, 0x000000);
    Canvas canvas(config.config);
    if (canvas.canvas == nullptr)
        return std::nullopt;

    // libchafa stretches the picture over the cells; the 4:3 screen inside them keeps its
    // shape when the picture is first given a black border to the cells' own shape.
    const int width =
        std::max(picture.width, static_cast<int>(std::lround(place.columns * place.cellWidth *
                                                             picture.width / screenWidth)));
    const int height =
        std::max(picture.height, static_cast<int>(std::lround(place.rows * place.cellHeight *
                                                              picture.height / screenHeight)));
    drawInto(canvas.canvas, picture, width, height, (width - picture.width) / 2,
             (height - picture.height) / 2, rgba_);
    GString* printed = chafa_canvas_print(canvas.canvas, sequences_);
    if (printed == nullptr)
        return std::nullopt;
    std::string out(printed->str, printed->len);
    g_string_free(printed, TRUE);
    // libchafa sends kitty raw 32-bit pixels; the protocol's zlib makes them a fraction.
    if (protocol_ == GraphicsProtocol::Kitty) {
        if (std::optional<std::string> small = compressKittyImage(out))
            out = std::move(*small);
    }
    return out;
}

std::optional<std::string> PictureRenderer::render(const machine::GraphicsPicture& picture,
                                                   const PictureArea& area) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width * picture.height))
        return std::nullopt;
    const PicturePlacement place = placePicture(area, protocol_);
    if (place.columns <= 0 || place.rows <= 0)
        return std::nullopt;
    const bool all = !shown_ || place != placement_ || area != area_;
    std::string out;
    if (protocol_ == GraphicsProtocol::Symbols) {
        std::vector<SymbolCell> cells;
        if (!symbolCells(picture, place, cells))
            return std::nullopt;
        if (all) {
            out = clearToBlack();
            terminal_->pen = Pen{black(), black(), false, false};
            terminal_->at = CellPosition{0, 0};
        }
        placement_ = place;
        area_ = area;
        drawSymbols(out, cells, all);
    } else {
        std::optional<std::string> drawn = image(picture, place);
        if (!drawn)
            return std::nullopt;
        // Kitty keeps its images apart from the text, each until it is deleted. Each image
        // takes the other of two ids, and the last one goes once the next covers it, so that
        // the terminal shows one or the other whenever it draws, never the black between.
        const bool kitty = protocol_ == GraphicsProtocol::Kitty;
        const int lastImage = kittyImage_;
        if (kitty) {
            kittyImage_ = kittyImage_ == 1 ? 2 : 1;
            if (drawn->starts_with(kittyImageStart))
                (*drawn)[kittyImageStart.size() - 2] = static_cast<char>('0' + kittyImage_);
        }
        if (all)
            out = (kitty ? std::string(kittyDeleteAll) : std::string()) + clearToBlack();
        out += cursorTo(place.column, place.row);
        out += *drawn;
        if (kitty && !all)
            out += kittyDelete(lastImage);
        placement_ = place;
        area_ = area;
        terminal_->forget();
    }
    shown_ = true;
    return out;
}

std::string PictureRenderer::remove() {
    if (!shown_)
        return {};
    shown_ = false;
    invalidate();
    std::string out;
    if (protocol_ == GraphicsProtocol::Kitty)
        out = kittyDeleteAll;
    out += "\x1b[0m\x1b[H\x1b[2J";
    return out;
}

}  // namespace frontend
