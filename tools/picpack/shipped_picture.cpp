#include "tools/picpack/shipped_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "tools/picpack/colour_reduction.h"

namespace picpack {

namespace {

constexpr int width = shippedWidth, height = shippedHeight;
constexpr int horizon = 124;
constexpr int centre = width / 2;

// The palette's regions.
constexpr int letterFirst = 1, letterCount = 12;  // chrome, top to bottom
constexpr int letterOutline = 13, letterShadow = 14, letterEdge = 15;
constexpr int skyFirst = 16, skyCount = 64;  // night at 0, the horizon's glow at 63
constexpr int sunFirst = 80, sunCount = 32;  // yellow at 0 to rose at 31
constexpr int farFirst = 112, farCount = 8;
constexpr int nearFirst = 120, nearCount = 8;
constexpr int groundFirst = 128, groundCount = 16;  // haze at the horizon at 0, night at 15
constexpr int gridFirst = 144, gridCount = 16;      // faint at 0, bright at 15
constexpr int starFirst = 160, starCount = 4;
constexpr int rimFirst = 164, rimCount = 8;
constexpr int moonFirst = 172, moonCount = 8;
constexpr int cloudFirst = 180, cloudCount = 4;  // the lit underside at 0, dark bodies after
constexpr int palmFirst = 184, palmCount = 4;    // the rim at 0, the silhouette at 3

struct Key {
    int at;  // 0 to 255 along the ramp
    Colour colour;
};

// A ramp of `count` entries through key colours, in whole numbers.
template <size_t N>
void ramp(Palette& palette, int first, int count, const std::array<Key, N>& keys) {
    for (int i = 0; i < count; ++i) {
        const int at = count == 1 ? 0 : i * 255 / (count - 1);
        size_t k = 0;
        while (k + 2 < N && keys[k + 1].at < at)
            ++k;
        const Key& a = keys[k];
        const Key& b = keys[k + 1];
        const int span = std::max(1, b.at - a.at);
        const int t = std::clamp(at - a.at, 0, span);
        auto mix = [&](uint8_t x, uint8_t y) {
            return static_cast<uint8_t>((x * (span - t) + y * t + span / 2) / span);
        };
        palette[static_cast<size_t>(first + i)] =
            vgaColour({mix(a.colour.red, b.colour.red), mix(a.colour.green, b.colour.green),
                       mix(a.colour.blue, b.colour.blue)});
    }
}

Palette makePalette() {
    Palette p{};
    ramp(p, letterFirst, letterCount,
         std::array<Key, 5>{{{0, {120, 200, 255}},
                             {110, {250, 250, 255}},
                             {128, {60, 30, 90}},
                             {170, {200, 90, 200}},
                             {255, {255, 230, 250}}}});
    p[letterOutline] = vgaColour({20, 10, 40});
    p[letterShadow] = vgaColour({12, 6, 30});
    p[letterEdge] = vgaColour({90, 255, 255});
    ramp(p, skyFirst, skyCount,
         std::array<Key, 5>{{{0, {6, 6, 28}},
                             {90, {40, 16, 80}},
                             {170, {140, 30, 120}},
                             {220, {230, 80, 110}},
                             {255, {255, 160, 90}}}});
    ramp(p, sunFirst, sunCount,
         std::array<Key, 3>{{{0, {255, 250, 150}}, {120, {255, 170, 60}}, {255, {255, 50, 130}}}});
    ramp(p, farFirst, farCount, std::array<Key, 2>{{{0, {90, 30, 110}}, {255, {50, 16, 70}}}});
    ramp(p, nearFirst, nearCount, std::array<Key, 2>{{{0, {40, 10, 60}}, {255, {16, 4, 30}}}});
    ramp(p, groundFirst, groundCount,
         std::array<Key, 3>{{{0, {110, 30, 110}}, {90, {40, 10, 60}}, {255, {8, 2, 20}}}});
    ramp(p, gridFirst, gridCount,
         std::array<Key, 3>{{{0, {120, 40, 140}}, {150, {255, 60, 200}}, {255, {130, 255, 255}}}});
    ramp(p, starFirst, starCount, std::array<Key, 2>{{{0, {90, 90, 140}}, {255, {255, 255, 255}}}});
    ramp(p, moonFirst, moonCount,
         std::array<Key, 2>{{{0, {150, 110, 190}}, {255, {255, 245, 250}}}});
    ramp(p, cloudFirst, cloudCount,
         std::array<Key, 3>{{{0, {255, 130, 170}}, {85, {90, 30, 100}}, {255, {40, 12, 60}}}});
    ramp(p, palmFirst, palmCount,
         std::array<Key, 3>{{{0, {220, 60, 160}}, {85, {40, 8, 50}}, {255, {10, 2, 16}}}});
    ramp(p, rimFirst, rimCount, std::array<Key, 2>{{{0, {255, 120, 160}}, {255, {255, 220, 140}}}});
    return p;
}

// A 4 x 4 ordered dither threshold, 0 to 15.
int bayer(int x, int y) {
    static constexpr int table[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return table[y & 3][x & 3];
}

// Whole-number noise: a hash of a lattice point, 0 to 255.
int hash(int x, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(seed) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

// Smooth noise along a line: lattice points `step` apart, joined by a cubic ease.
int smoothNoise(int x, int step, int seed) {
    const int cell = x / step, t = (x % step) * 256 / step;
    const int ease = t * t * (768 - 2 * t) / 65536;  // 3t^2 - 2t^3, 0 to 256
    const int a = hash(cell, seed), b = hash(cell + 1, seed);
    return (a * (256 - ease) + b * ease) / 256;
}

// A mountain range's height above the horizon at column x.
int ridge(int x, int base, int seed) {
    const int broad = smoothNoise(x + 400, 64, seed);
    const int middle = smoothNoise(x + 400, 23, seed + 1);
    const int fine = smoothNoise(x + 400, 7, seed + 2);
    return base + (broad * 30 + middle * 12 + fine * 4) / 256;
}

class Canvas {
  public:
    Canvas() {
        picture_.width = width;
        picture_.height = height;
        picture_.depth = 8;
        picture_.palette = makePalette();
        picture_.pixels.assign(static_cast<size_t>(width * height), 0);
    }
    void set(int x, int y, int index) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            picture_.at(x, y) = static_cast<uint8_t>(index);
    }
    int get(int x, int y) const { return picture_.at(x, y); }
    IndexedPicture take() { return std::move(picture_); }

  private:
    IndexedPicture picture_;
};

constexpr int sunX = centre, sunY = 92, sunRadius = 50;

// The sky's place on its ramp at a point, in 16ths of a step: night above, the glow toward the
// horizon, and with `glow` brighter around the sun.
int skyAt(int x, int y, bool glow) {
    int at = y * y * (skyCount - 1) * 16 / (horizon * horizon);
    const int dx = x - sunX, dy = y - sunY;
    const int distance2 = dx * dx + dy * dy * 2;
    constexpr int glowRadius2 = 150 * 150;
    if (glow && distance2 < glowRadius2)
        at += (glowRadius2 - distance2) * 14 * 16 / glowRadius2;
    return std::min(at, (skyCount - 1) * 16);
}

// A place on a ramp in 16ths of a step, dithered between its two steps.
int dithered(int at, int x, int y) {
    return at / 16 + (at % 16 > bayer(x, y) ? 1 : 0);
}

void drawSky(Canvas& c) {
    for (int y = 0; y < horizon; ++y) {
        for (int x = 0; x < width; ++x)
            c.set(x, y, skyFirst + std::min(skyCount - 1, dithered(skyAt(x, y, true), x, y)));
    }
}

void drawStars(Canvas& c) {
    for (int i = 0; i < 90; ++i) {
        const int x = hash(i, 11) * width / 256 + hash(i, 12) % 2;
        const int y = hash(i, 13) * hash(i, 14) * 70 / 65536;
        const int brightness = hash(i, 15) % starCount;
        c.set(x, y, starFirst + brightness);
        if (brightness == starCount - 1 && i % 3 == 0) {
            c.set(x - 1, y, starFirst + 1);
            c.set(x + 1, y, starFirst + 1);
            c.set(x, y - 1, starFirst + 1);
            c.set(x, y + 1, starFirst + 1);
        }
    }
}

// A crescent moon high on the left, its lit side toward the sun, with a few darker seas.
void drawMoon(Canvas& c) {
    constexpr int mx = 38, my = 34, radius = 15;
    for (int y = my - radius; y <= my + radius; ++y) {
        for (int x = mx - radius; x <= mx + radius; ++x) {
            const int dx = x - mx, dy = y - my;
            if (dx * dx + dy * dy > radius * radius)
                continue;
            // The shadowed part: a disc of the same size moved up and left.
            const int sx = dx + 7, sy = dy + 4;
            if (sx * sx + sy * sy <= radius * radius)
                continue;
            int at = (dx + radius) * (moonCount - 1) * 16 / (2 * radius) + 8;
            if (hash(x / 3 + y / 3 * 17, 61) > 205)
                at -= 24;
            c.set(x, y, moonFirst + std::clamp(dithered(at, x, y), 0, moonCount - 1));
        }
    }
}

// The sun: a disc from yellow at the top to rose, in a dither between the ramp's steps, cut by
// bars below its middle that widen toward the horizon; through the bars shows a sky darker than
// the glow around it.
void drawSun(Canvas& c) {
    for (int y = sunY - sunRadius; y < horizon; ++y) {
        const int dy = y - sunY;
        bool cut = false;
        if (dy > 2) {
            int row = dy - 2, gap = 1, period = 8;
            while (row >= period) {
                row -= period;
                ++gap;
                period = std::max(period - 1, gap + 3);
            }
            cut = row >= period - gap;
        }
        const int at = (y - (sunY - sunRadius)) * (sunCount - 1) * 16 / (2 * sunRadius);
        for (int x = sunX - sunRadius; x <= sunX + sunRadius; ++x) {
            const int dx = x - sunX;
            if (dx * dx + dy * dy > sunRadius * sunRadius)
                continue;
            if (cut)
                c.set(x, y, skyFirst + dithered(std::max(0, skyAt(x, y, false) - 20 * 16), x, y));
            else
                c.set(x, y, sunFirst + std::min(sunCount - 1, dithered(at, x, y)));
        }
    }
}

// Long clouds drifting across the sky and the sun: dark bodies, rounded at the ends, with a lit
// underside.
void drawClouds(Canvas& c) {
    struct Cloud {
        int y, left, right, thickness;
    };
    static constexpr Cloud clouds[] = {
        {62, 196, 306, 3}, {79, 40, 178, 4}, {98, 150, 282, 4}, {106, 36, 120, 2}};
    for (const Cloud& cloud : clouds) {
        for (int x = cloud.left; x <= cloud.right; ++x) {
            const int fromEnd = std::min(x - cloud.left, cloud.right - x);
            int thick = std::min(cloud.thickness, 1 + fromEnd / 5);
            thick += (smoothNoise(x + 1000, 9, cloud.y) > 170 ? 1 : 0);
            for (int t = 0; t < thick; ++t)
                c.set(x, cloud.y - t, cloudFirst + std::min(cloudCount - 2, t * 2 / thick + 1));
            c.set(x, cloud.y + 1, cloudFirst + (fromEnd > 3 ? 0 : 1));
        }
    }
}

// The far range's top at column x: low in the valley where the sun sets, high toward the sides.
int farTop(int x) {
    const int side = std::clamp(std::abs(x - sunX) - 40, 0, 100);
    return horizon - 3 - ridge(x, 0, 21) * side / 100;
}

// The near hills rise only at the picture's sides.
int nearTop(int x) {
    const int side = std::clamp(std::abs(x - sunX) - 70, 0, 90);
    return horizon - ridge(x, 4, 37) * side / 90 + 2;
}

// Two ranges of mountains standing on the horizon. The far one is lit along its ridge by the sun
// and drawn with contour lines that follow the ridge, further apart the lower they go; its
// slopes that face the sun are a shade lighter. The near hills are dark.
void drawMountains(Canvas& c) {
    for (int x = 0; x < width; ++x) {
        const int top = farTop(x);
        const int slope = farTop(x + 1) - farTop(x - 1);  // above 0: falling to the right
        const bool facesSun = (x < sunX && slope > 0) || (x > sunX && slope < 0);
        for (int y = top + 1; y < horizon; ++y) {
            const int below = y - top;
            int at = below * (farCount - 1) * 16 / std::max(8, horizon - top);
            if (facesSun)
                at = std::max(0, at - 24);
            int shade = at / 16 + (at % 16 > bayer(x, y) ? 1 : 0);
            for (int k = 1, line = 3; line <= below; line += 2 + k, ++k) {
                if (line == below)
                    shade = std::max(0, shade - 3);
            }
            c.set(x, y, farFirst + std::min(farCount - 1, shade));
        }
        const int lit = std::clamp(rimCount - 1 - std::abs(x - sunX) / 16, 0, rimCount - 1);
        c.set(x, top, std::abs(x - sunX) < 130 ? rimFirst + lit : farFirst);
        const int near = nearTop(x);
        for (int y = std::max(near, 0); y < horizon; ++y) {
            const int shade = (y - near) * nearCount / std::max(6, horizon - near);
            c.set(x, y, nearFirst + std::min(nearCount - 1, shade));
        }
    }
}

// The sun's reflection on the ground: broken dashes in its colours under it, narrower and
// sparser toward the viewer.
void drawReflection(Canvas& c) {
    for (int y = horizon; y < height; ++y) {
        const int below = y - horizon;
        if (hash(y, 51) < 90 + below * 2)
            continue;
        const int half = sunRadius - below / 3 - hash(y, 52) % 12;
        const int shift = hash(y, 53) % 9 - 4;
        const int shade = std::min(sunCount - 1, 12 + below / 4);
        for (int x = sunX - half + shift; x <= sunX + half + shift; ++x) {
            if ((x + y) % 2 == 0 || std::abs(x - sunX - shift) < half - 6)
                c.set(x, y, sunFirst + shade);
        }
    }
}

// The ground: haze at the horizon darkening toward the viewer in a dither.
void drawGroundHaze(Canvas& c) {
    for (int y = horizon; y < height; ++y) {
        const int at = (y - horizon) * (groundCount - 1) * 16 / 64;
        for (int x = 0; x < width; ++x) {
            const int shade = std::min(groundCount - 1, at / 16 + (at % 16 > bayer(x, y) ? 1 : 0));
            c.set(x, y, groundFirst + shade);
        }
    }
}

// A grid of lines that run to the vanishing point on the horizon and across at distances one
// step apart, brighter toward the viewer.
void drawGrid(Canvas& c) {
    constexpr int depth = height - horizon;
    constexpr int nearest = 130;  // the row offset of the nearest line across is nearest / 2
    for (int y = horizon + 1; y < height; ++y) {
        const int below = y - horizon;
        const int bright = std::min(gridCount - 1, below * gridCount / depth);
        // Lines to the horizon meet the bottom row 34 pixels apart; near the horizon, where
        // they would crowd into a blur, the haze hides them.
        if (below >= 6) {
            const int thickness = 1 + below / 40;
            for (int j = -20; j <= 20; ++j) {
                const int x = centre + j * 34 * below / depth;
                for (int t = 0; t < thickness; ++t)
                    c.set(x + t - thickness / 2, y, gridFirst + bright);
            }
        }
        // Lines across, at distances 2, 3, 4, ... steps: row offsets nearest / k.
        for (int k = 2; k <= 16; ++k) {
            const int row = horizon + nearest / k;
            if (y == row || (k <= 3 && y == row + 1))
                for (int x = 0; x < width; ++x)
                    c.set(x, y, gridFirst + bright);
        }
    }
}

struct Point {
    int x, y;
};

// A point of the quadratic curve from a through b's pull to c, at step t of n.
Point curve(Point a, Point b, Point c, int t, int n) {
    const int s = n - t;
    return {(s * s * a.x + 2 * s * t * b.x + t * t * c.x) / (n * n),
            (s * s * a.y + 2 * s * t * b.y + t * t * c.y) / (n * n)};
}

// A palm in silhouette: a bending trunk with rings, a crown of drooping fronds whose leaflets
// hang from them; the edges that face the sun catch its light.
struct Frond {
    int dx, dy, lift;  // the tip from the crown, and how far the middle rises above the chord
};

void drawPalm(Canvas& c, Point base, Point bend, Point crown, int thickness,
              const std::array<Frond, 7>& fronds) {
    const int towardSun = crown.x < sunX ? 1 : -1;
    constexpr int steps = 96;
    for (int t = 0; t <= steps; ++t) {
        const Point p = curve(base, bend, crown, t, steps);
        const int half = (thickness * (steps - t) + 2 * t) / steps;
        const bool ring = t % 8 == 0;
        for (int x = p.x - half; x <= p.x + half; ++x) {
            const bool rim = (x - p.x) * towardSun == half;
            c.set(x, p.y, palmFirst + (rim ? 0 : ring ? 2 : 3));
        }
    }
    for (const Frond& f : fronds) {
        const Point tip{crown.x + f.dx, crown.y + f.dy};
        const Point pull{crown.x + f.dx / 2, crown.y + f.dy / 2 - f.lift};
        constexpr int n = 40;
        const int outward = f.dx < 0 ? -1 : 1;
        for (int t = 0; t <= n; ++t) {
            const Point p = curve(crown, pull, tip, t, n);
            c.set(p.x, p.y, palmFirst + 3);
            c.set(p.x, p.y + 1, palmFirst + 3);
            if (outward == towardSun && t % 2 == 0)
                c.set(p.x, p.y - 1, palmFirst + 1);
            // Leaflets, longest at the middle of the frond, hanging down on both sides of it.
            if (t > 3) {
                const int length = 2 + t * (n - t) * 9 / (n * n / 4);
                const int side = t % 2 == 0 ? outward : -outward;
                for (int i = 1; i <= length; ++i)
                    c.set(p.x + side * i / 2, p.y + 1 + i * 2 / 3, palmFirst + 3);
            }
        }
    }
}

void drawPalms(Canvas& c) {
    drawPalm(c, {14, 204}, {2, 140}, {40, 80}, 5,
             {{{-34, 18, 10},
               {-26, 34, 4},
               {-8, 38, 0},
               {12, 36, 2},
               {30, 26, 10},
               {36, 8, 14},
               {16, -6, 10}}});
    drawPalm(c, {304, 204}, {316, 150}, {282, 98}, 4,
             {{{34, 16, 10},
               {26, 30, 4},
               {6, 34, 0},
               {-14, 32, 2},
               {-30, 20, 10},
               {-32, 4, 12},
               {-12, -6, 8}}});
}

// The letters of the title in a font of our own: five columns (one for 'i'), ten rows with the
// x-height from row 3 to 7, 'p' descending to row 9.
struct Glyph {
    char letter;
    int columns;
    std::array<std::string_view, 10> rows;
};

constexpr Glyph font[] = {
    {'p',
     5,
     {".....", ".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {'i', 1, {".", "#", ".", "#", "#", "#", "#", "#", ".", "."}},
    {'c',
     5,
     {".....", ".....", ".....", ".####", "#....", "#....", "#....", ".####", ".....", "....."}},
    {'s',
     5,
     {".....", ".....", ".....", ".####", "#....", ".###.", "....#", "####.", ".....", "....."}},
    {'h',
     5,
     {"#....", "#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'o',
     5,
     {".....", ".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
    {'w',
     5,
     {".....", ".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."}},
};

const Glyph& glyphOf(char letter) {
    for (const Glyph& g : font) {
        if (g.letter == letter)
            return g;
    }
    return font[0];
}

// "picshow" in slanted chrome: each font cell a block of scale x scale pixels, a cyan edge on
// top, a dark outline around, a shadow below right.
void drawTitle(Canvas& c) {
    constexpr std::string_view title = "picshow";
    constexpr int scale = 4, top = 8, gap = 1, slant = 4;  // one column right per 4 rows up
    int units = 0;
    for (char letter : title)
        units += glyphOf(letter).columns + gap;
    units -= gap;
    const int left = centre - units * scale / 2 - 10 * scale / slant / 2;
    // Which pixels the letters cover.
    std::array<std::array<bool, width>, 10 * scale> inside{};
    int column = 0;
    for (char letter : title) {
        const Glyph& g = glyphOf(letter);
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < g.columns; ++col) {
                if (g.rows[static_cast<size_t>(row)][static_cast<size_t>(col)] != '#')
                    continue;
                for (int py = row * scale; py < (row + 1) * scale; ++py) {
                    const int shift = (10 * scale - py) / slant;
                    for (int px = 0; px < scale; ++px) {
                        const int x = left + (column + col) * scale + px + shift;
                        if (x >= 0 && x < width)
                            inside[static_cast<size_t>(py)][static_cast<size_t>(x)] = true;
                    }
                }
            }
        }
        column += g.columns + gap;
    }
    auto covered = [&](int x, int py) {
        return py >= 0 && py < 10 * scale && x >= 0 && x < width &&
               inside[static_cast<size_t>(py)][static_cast<size_t>(x)];
    };
    // Shadow, then outline, then the chrome, each over the one before.
    for (int py = 0; py < 10 * scale; ++py)
        for (int x = 0; x < width; ++x)
            if (covered(x, py))
                for (int s = 1; s <= 3; ++s)
                    c.set(x + s, top + py + s, letterShadow);
    for (int py = -1; py <= 10 * scale; ++py)
        for (int x = 0; x < width; ++x)
            if (!covered(x, py) && (covered(x - 1, py) || covered(x + 1, py) ||
                                    covered(x, py - 1) || covered(x, py + 1)))
                c.set(x, top + py, letterOutline);
    for (int py = 0; py < 10 * scale; ++py) {
        for (int x = 0; x < width; ++x) {
            if (!covered(x, py))
                continue;
            // The chrome's bands follow the x-height: sky above its middle, ground below.
            const int glyphRow = std::clamp(py - 3 * scale, 0, 5 * scale - 1);
            const int shade = glyphRow * letterCount / (5 * scale);
            const bool edge = !covered(x, py - 1);
            c.set(x, top + py, edge ? letterEdge : letterFirst + shade);
        }
    }
}

}  // namespace

IndexedPicture drawShippedPicture() {
    Canvas c;
    drawSky(c);
    drawStars(c);
    drawMoon(c);
    drawSun(c);
    drawClouds(c);
    drawMountains(c);
    drawGroundHaze(c);
    drawReflection(c);
    drawGrid(c);
    drawPalms(c);
    drawTitle(c);
    return c.take();
}

}  // namespace picpack
