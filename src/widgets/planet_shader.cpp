#include "widgets/planet_shader.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;

// The disc's radius as a share of the canvas side; the ring outside it is
// left for the atmosphere's halo.
constexpr double DISC_RADIUS = 0.455;
// Reduced copies of the surface, halved separately across and along (rip
// levels): the limb and the poles squeeze many texels into one pixel, mostly
// in one direction, and without such copies they would sparkle while turning;
// halving both ways at once would blur the other direction into blocks.
constexpr int MIP_LEVELS = 5;
// Texels are stored in 4 × 4 tiles: a row of pixels crosses texel rows
// (the axis is tilted), and tiles keep those lookups in few cache lines.
constexpr int TILE = 4;
constexpr int TEXTURE_STEP = TILE << (MIP_LEVELS - 1);
constexpr int MIN_TEXTURE_WIDTH = 64;
constexpr int MAX_TEXTURE_WIDTH = 1024;
// Budgets of the shared surfaces and disc maps (a 360-unit planet's surface
// takes 8 MB with its reduced copies, its disc map 2.5 MB).
constexpr size_t SURFACE_CACHE_BYTES = 48u << 20;
constexpr size_t DISC_CACHE_BYTES = 24u << 20;
// Fixed-point longitude: 8 fractional bits; the rotation moves in steps of
// half a texel (about half a pixel at the disc's middle): finer steps do not
// show, and every step repaints the planet and whatever lies under it.
constexpr int LON_BITS = 8;
constexpr int SHIFT_STEP = 1 << (LON_BITS - 1);

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalized(Vec3 a) { return a * (1.0 / std::sqrt(dot(a, a))); }
Vec3 mix(Vec3 a, Vec3 b, double t) { return a + (b - a) * t; }

// std::floor is a library call on baseline x86-64; the bake calls it
// millions of times.
int ifloor(double x)
{
    const int i = static_cast<int>(x);
    return i - (x < i);
}
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smoothstep(double e0, double e1, double x)
{
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}
uint8_t byte(double v) { return static_cast<uint8_t>(clamp01(v) * 255.0 + 0.5); }
// A stable pseudo-random number in 0..1 for a seed and a salt.
double hash01(double seed, double salt)
{
    const double v = std::sin(seed * 12.9898 + salt * 78.233) * 43758.5453;
    return v - std::floor(v);
}

// ---- gradient noise on a fixed lattice (the seed moves the sample point) ----

struct Permutation {
    std::array<uint8_t, 512> p{};
    Permutation()
    {
        std::array<uint8_t, 256> base{};
        for (int i = 0; i < 256; ++i)
            base[i] = static_cast<uint8_t>(i);
        uint32_t state = 0x9e3779b9u;
        for (int i = 255; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            std::swap(base[i], base[(state >> 8) % static_cast<uint32_t>(i + 1)]);
        }
        for (int i = 0; i < 512; ++i)
            p[i] = base[i & 255];
    }
};
const Permutation PERM;

double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }
// The twelve edge directions of a cube (four repeated): a table lookup, as
// branching on the hash mispredicts on every other call.
constexpr double GRADIENTS[16][3] = {{1, 1, 0},  {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},   {-1, 0, 1},
                                     {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1},  {0, -1, -1},
                                     {1, 1, 0},  {0, -1, 1},  {-1, 1, 0}, {0, -1, -1}};
double grad(int hash, double x, double y, double z)
{
    const double* g = GRADIENTS[hash & 15];
    return g[0] * x + g[1] * y + g[2] * z;
}

// Roughly -1..1.
double noise(Vec3 q)
{
    const uint8_t* perm = PERM.p.data();
    const int ix = ifloor(q.x), iy = ifloor(q.y), iz = ifloor(q.z);
    const int X = ix & 255, Y = iy & 255, Z = iz & 255;
    const double x = q.x - ix, y = q.y - iy, z = q.z - iz;
    const double u = fade(x), v = fade(y), w = fade(z);
    const int A = perm[X] + Y, AA = perm[A] + Z, AB = perm[A + 1] + Z;
    const int B = perm[X + 1] + Y, BA = perm[B] + Z, BB = perm[B + 1] + Z;
    return lerp(lerp(lerp(grad(perm[AA], x, y, z), grad(perm[BA], x - 1, y, z), u),
                     lerp(grad(perm[AB], x, y - 1, z), grad(perm[BB], x - 1, y - 1, z), u), v),
                lerp(lerp(grad(perm[AA + 1], x, y, z - 1), grad(perm[BA + 1], x - 1, y, z - 1), u),
                     lerp(grad(perm[AB + 1], x, y - 1, z - 1),
                          grad(perm[BB + 1], x - 1, y - 1, z - 1), u),
                     v),
                w);
}

// Gradient noise has faint creases along its lattice planes; turning every
// octave against the last (and not scaling by exactly 2) keeps them from
// adding up into visible straight edges on the globe.
Vec3 turned(Vec3 q)
{
    return {0.00 * q.x + 0.80 * q.y + 0.60 * q.z, -0.80 * q.x + 0.36 * q.y - 0.48 * q.z,
            -0.60 * q.x - 0.48 * q.y + 0.64 * q.z};
}

double fbm(Vec3 q, int octaves)
{
    double sum = 0.0, amp = 0.5, total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += noise(q) * amp;
        total += amp;
        q = turned(q) * 2.03 + Vec3{17.1, -3.7, 5.3};
        amp *= 0.5;
    }
    return sum / total;
}

// Replaces every value by the share of the sphere's area that lies below it
// (texel rows weighted by the area they cover), so a level such as
// "sea_level" 0.62 puts 62 % of the globe under water whatever the noise.
void equalise(std::vector<float>& field, int w, int h)
{
    constexpr int BINS = 1024;
    const auto [lo_it, hi_it] = std::minmax_element(field.begin(), field.end());
    const float lo = *lo_it, range = std::max(*hi_it - *lo_it, 1e-6f);
    std::vector<double> cdf(BINS + 1, 0.0);
    for (int j = 0; j < h; ++j) {
        const double weight = std::cos(PI * ((j + 0.5) / h - 0.5));
        for (int i = 0; i < w; ++i) {
            const int bin = std::min(BINS - 1, static_cast<int>((field[size_t(j) * w + i] - lo) / range * BINS));
            cdf[bin + 1] += weight;
        }
    }
    for (int b = 1; b <= BINS; ++b)
        cdf[b] += cdf[b - 1];
    const double total = std::max(cdf[BINS], 1e-9);
    for (float& v : field) {
        const double pos = (v - lo) / range * BINS;
        const int bin = std::min(BINS - 1, static_cast<int>(pos));
        v = static_cast<float>((cdf[bin] + (cdf[bin + 1] - cdf[bin]) * (pos - bin)) / total);
    }
}

struct Texel {
    uint8_t r, g, b;  // albedo, lit by the sun
    // Sun glint of open water, or on a glowing world the strength of its
    // own glow (seen on the night side too); one world has one or the other.
    uint8_t special;
};

struct SurfaceKey {
    double seed;
    std::array<float, 12> colours;  // low, mid, high, atmosphere
    double sea, clouds, lava, bands;
    int octaves;
    int width;
    bool operator==(const SurfaceKey&) const = default;
};

} // namespace

struct PlanetShader::Surface {
    int width = 0;  // of the full copy; the height is half of it
    // First texel of each reduced copy, [halvings across][halvings along].
    std::array<std::array<uint32_t, MIP_LEVELS>, MIP_LEVELS> offset{};
    std::vector<Texel> texels;                  // tiled, see tile_row / tile_col
    bool glows = false;                         // `special` is glow, not glint
    std::array<uint32_t, 256> glow{};           // glow strength → 0x00RRGGBB
};

struct PlanetShader::DiscPixel {
    uint32_t dst;    // index of the pixel in the frame
    uint32_t row;    // its texel row in its reduced copy (tiled, see tile_row)
    uint32_t lon;    // longitude in full-copy texels, LON_BITS fractional bits
    uint16_t light;  // sunlight, 8 fractional bits (may exceed 1)
    uint8_t glint;   // sun glint strength
    uint8_t cover;   // share of the pixel inside the disc
    uint8_t u_shift; // halvings across of its reduced copy (its row knows the rest)
    uint8_t add_r, add_g, add_b, add_a;  // premultiplied glow over the surface
};

struct PlanetShader::Disc {
    int side = 0;                    // pixels of the square canvas
    std::vector<DiscPixel> inside;   // wholly inside the disc
    std::vector<DiscPixel> edge;     // on its antialiased edge
    QImage base;                     // the halo around the disc, which never moves
};

namespace {

using Surface = PlanetShader::Surface;

// Tiled texel index parts: the row part is fixed per pixel, the column part
// moves with the rotation.
uint32_t tile_row(uint32_t level_offset, int level_width, int row)
{
    return level_offset + uint32_t(row / TILE) * level_width * TILE + uint32_t(row % TILE) * TILE;
}
uint32_t tile_col(uint32_t col) { return ((col / TILE) * TILE * TILE) + (col % TILE); }

struct Look {
    Vec3 low, mid, high, atmosphere;
    double sea, clouds, lava, bands;
    double water;       // how much the lowest colour reads as water
    double band_phase;  // where the bands of a gas world sit
    Vec3 hot;           // glow colour
};

// Blue over red and green: only such seas glint and freeze at the poles.
double wateriness(Vec3 low) { return clamp01((low.z - std::max(low.x, low.y) * 0.5 - 0.1) * 3.0); }

struct Fields {
    std::vector<float> height, cloud, ridge;
};

Fields bake_fields(double seed, int octaves, bool want_clouds, int w, int h)
{
    Fields f;
    f.height.resize(size_t(w) * h);
    f.ridge.resize(size_t(w) * h);
    if (want_clouds)
        f.cloud.resize(size_t(w) * h);
    const Vec3 offset{seed * 31.7, seed * -23.3, seed * 17.9};
    const Vec3 cloud_offset{seed * -13.1 + 71.0, seed * 19.3, seed * -27.7 + 11.0};
    // Clouds are soft; their finest octaves would not show.
    const int cloud_octaves = std::min(octaves, 4);
    std::vector<double> sin_lon(w), cos_lon(w);
    for (int i = 0; i < w; ++i) {
        const double lon = TAU * ((i + 0.5) / w) - PI;
        sin_lon[i] = std::sin(lon);
        cos_lon[i] = std::cos(lon);
    }
    for (int j = 0; j < h; ++j) {
        const double lat = PI * (0.5 - (j + 0.5) / h);
        const double cl = std::cos(lat), sl = std::sin(lat);
        for (int i = 0; i < w; ++i) {
            const Vec3 p{cl * sin_lon[i], sl, cl * cos_lon[i]};
            // Turned once, so no lattice plane runs along a meridian.
            const Vec3 pt = turned(p);
            // A low-frequency warp bends the coasts into continents rather
            // than round blobs.
            const Vec3 wp = pt * 1.1 + offset;
            const Vec3 warp{noise(wp), noise(wp + Vec3{5.2, 1.3, -7.1}), noise(wp + Vec3{-3.9, 8.4, 2.6})};
            const Vec3 q = pt * 1.7 + warp * 0.55 + offset;
            const size_t at = size_t(j) * w + i;
            f.height[at] = static_cast<float>(fbm(q, octaves));
            f.ridge[at] = static_cast<float>(1.0 - std::abs(noise(q * 3.1 + Vec3{3.3, 9.1, -4.4})));
            if (want_clouds) {
                // Squeezed along the axis, so clouds stretch along the
                // latitudes as winds would drag them.
                const Vec3 c = turned(Vec3{p.x, p.y * 1.8, p.z}) * 2.1 + warp * 0.8 + cloud_offset;
                f.cloud[at] = static_cast<float>(fbm(c, cloud_octaves));
            }
        }
    }
    equalise(f.height, w, h);
    if (want_clouds)
        equalise(f.cloud, w, h);
    return f;
}

// The colour of one spot of the surface and its glint or glow strength.
Texel shade(const Look& k, double lat_y, double height, double ridge, double cloud)
{
    Vec3 colour;
    double gloss = 0.0, glow = 0.0;
    if (height < k.sea) {
        const double depth = (k.sea - height) / std::max(k.sea, 1e-3);
        colour = k.low * (1.0 - 0.45 * smoothstep(0.0, 1.0, depth));
        const Vec3 shallow = k.low * 1.45 + Vec3{0.03, 0.05, 0.05} * k.water;
        colour = mix(colour, shallow, (1.0 - smoothstep(0.0, 0.07, depth)) * 0.7 * k.water);
        // Dry basins fade into the land around them instead of a coastline.
        colour = mix(colour, k.mid * 0.85, (1.0 - smoothstep(0.0, 0.15, depth)) * 0.6 * (1.0 - k.water));
        gloss = k.water;
        // Molten lakes: dark crust plates, glowing seams between them, and
        // more glow where the lake is deep.
        const double seams = smoothstep(0.84, 0.98, ridge);
        glow = k.lava * (0.12 + 0.3 * smoothstep(0.1, 0.8, depth) + 0.6 * seams);
    } else {
        double t = (height - k.sea) / std::max(1.0 - k.sea, 1e-3);
        // Most land keeps the mid colour, the high one is for the peaks;
        // the more so on a hot world, whose high colour is near its glow's.
        const double t2 = t * t, mild = t + (t2 - t) * 0.6;
        t = mild + (t2 * t - mild) * k.lava;
        const Vec3 upland = mix(k.mid, k.high, 0.35);
        colour = t < 0.55 ? mix(k.mid, upland, t / 0.55) : mix(upland, k.high, (t - 0.55) / 0.45);
        // Ridges give the land texture beyond its height bands.
        colour = colour * (0.84 + 0.26 * ridge);
        // Glowing cracks in the lowlands.
        glow = k.lava * smoothstep(0.94, 0.99, ridge) * 0.75 * (1.0 - t);
    }

    if (k.bands > 0.0) {
        const double b = lat_y + (height - 0.5) * 0.07;
        const double v = clamp01(0.5 + 0.32 * std::sin(b * 15.0 + k.band_phase) +
                                 0.18 * std::sin(b * 37.0 + k.band_phase * 2.0) +
                                 0.10 * std::sin(b * 71.0 + k.band_phase * 3.0) + (ridge - 0.5) * 0.12);
        const Vec3 band = v < 0.5 ? mix(k.low, k.mid, v * 2.0) : mix(k.mid, k.high, v * 2.0 - 1.0);
        colour = mix(colour, band, k.bands);
        gloss *= 1.0 - k.bands;
        glow *= 1.0 - k.bands;
    }

    const double caps = k.water * (1.0 - k.lava) * (1.0 - k.bands) *
                        smoothstep(0.84, 0.91, std::abs(lat_y) + (height - 0.5) * 0.1);
    colour = mix(colour, Vec3{0.90, 0.94, 0.98}, caps);
    gloss *= 1.0 - caps;

    if (k.clouds > 0.0 && cloud >= 0.0) {
        // About clouds × 0.55 of the sky is covered, soft-edged, thickest in
        // the middle of each cloud.
        const double start = 1.0 - k.clouds * 0.55;
        const double cover = smoothstep(start - 0.06, start + 0.28, cloud);
        const double density = cover * (0.4 + 0.6 * cover) * 0.88;
        Vec3 white = mix(Vec3{0.93, 0.95, 0.98}, k.atmosphere, 0.15);
        white = mix(white, Vec3{0.30, 0.27, 0.25}, k.lava * 0.6);  // ash over a hot world
        colour = mix(colour, white * (0.9 + 0.1 * density), density);
        gloss *= 1.0 - density;
        glow *= 1.0 - 0.65 * density;
    }
    const double special = k.lava > 0.0 ? glow : gloss * (1.0 - k.lava);
    return Texel{byte(colour.x), byte(colour.y), byte(colour.z), byte(special)};
}

// Bilinear weights of texel (x, y) of a texture twice the size of a field;
// longitude wraps, latitude clamps.
struct HalfSample {
    size_t a, b, c, d;
    double tx, ty;
    HalfSample(int w, int h, int x, int y)
    {
        const double gx = x * 0.5 - 0.25, gy = std::clamp(y * 0.5 - 0.25, 0.0, h - 1.0);
        const int x0 = ifloor(gx), y0 = static_cast<int>(gy);
        tx = gx - x0;
        ty = gy - y0;
        const int xa = (x0 + w) % w, xb = (x0 + 1) % w, y1 = std::min(y0 + 1, h - 1);
        a = size_t(y0) * w + xa;
        b = size_t(y0) * w + xb;
        c = size_t(y1) * w + xa;
        d = size_t(y1) * w + xb;
    }
    double operator()(const std::vector<float>& f) const
    {
        const double top = f[a] + (f[b] - f[a]) * tx;
        const double bottom = f[c] + (f[d] - f[c]) * tx;
        return top + (bottom - top) * ty;
    }
};

// Bakes the noise at half resolution (the finest octave still spans a few
// texels there) and colours the full-resolution texture from it, then adds
// the reduced copies.
std::shared_ptr<const Surface> make_surface(const SurfaceKey& key)
{
    const auto& c = key.colours;
    Look k;
    k.low = {c[0], c[1], c[2]};
    k.mid = {c[3], c[4], c[5]};
    k.high = {c[6], c[7], c[8]};
    k.atmosphere = {c[9], c[10], c[11]};
    k.sea = key.sea;
    k.clouds = key.clouds;
    k.lava = key.lava;
    k.bands = key.bands;
    k.water = wateriness(k.low);
    k.band_phase = hash01(key.seed, 4.0) * TAU;
    k.hot = mix(k.high, k.atmosphere, 0.5);

    const int w = key.width, h = key.width / 2;
    const int gw = w / 2, gh = h / 2;
    const Fields f = bake_fields(key.seed, key.octaves, key.clouds > 0.0, gw, gh);

    auto s = std::make_shared<Surface>();
    s->width = w;
    s->glows = key.lava > 0.0;
    for (int i = 0; i < 256; ++i) {
        const double g = i / 255.0;
        // Dull red at the edge of a flow, near white at its heart.
        const Vec3 e = mix(k.hot * 0.9, k.hot + Vec3{0.35, 0.3, 0.15}, g * g) * g;
        s->glow[i] = (uint32_t(byte(e.x)) << 16) | (uint32_t(byte(e.y)) << 8) | byte(e.z);
    }
    size_t total = 0;
    for (int lu = 0; lu < MIP_LEVELS; ++lu)
        for (int lv = 0; lv < MIP_LEVELS; ++lv) {
            s->offset[lu][lv] = static_cast<uint32_t>(total);
            total += size_t(w >> lu) * (((h >> lv) + TILE - 1) / TILE * TILE);
        }
    s->texels.resize(total);
    Texel* tex = s->texels.data();
    for (int y = 0; y < h; ++y) {
        const double lat_y = std::sin(PI * (0.5 - (y + 0.5) / h));
        const uint32_t row = tile_row(0, w, y);
        for (int x = 0; x < w; ++x) {
            const HalfSample at(gw, gh, x, y);
            const double cloud = f.cloud.empty() ? -1.0 : at(f.cloud);
            tex[row + tile_col(x)] = shade(k, lat_y, at(f.height), at(f.ridge), cloud);
        }
    }
    auto average = [](const Texel& a, const Texel& b) {
        return Texel{uint8_t((a.r + b.r + 1) / 2), uint8_t((a.g + b.g + 1) / 2), uint8_t((a.b + b.b + 1) / 2),
                     uint8_t((a.special + b.special + 1) / 2)};
    };
    for (int lu = 0; lu < MIP_LEVELS; ++lu) {
        for (int lv = 0; lv < MIP_LEVELS; ++lv) {
            if (lu == 0 && lv == 0)
                continue;
            const int lw = w >> lu, lh = h >> lv;
            // Halve across from the copy to the left, or along from the one above.
            const bool across = lu > 0;
            const int su = across ? lu - 1 : lu, sv = across ? lv : lv - 1;
            const int sw = w >> su;
            for (int y = 0; y < lh; ++y) {
                const uint32_t out = tile_row(s->offset[lu][lv], lw, y);
                const uint32_t in_a = tile_row(s->offset[su][sv], sw, across ? y : 2 * y);
                const uint32_t in_b = across ? in_a : tile_row(s->offset[su][sv], sw, 2 * y + 1);
                for (int x = 0; x < lw; ++x) {
                    tex[out + tile_col(x)] =
                        across ? average(tex[in_a + tile_col(2 * x)], tex[in_a + tile_col(2 * x + 1)])
                               : average(tex[in_a + tile_col(x)], tex[in_b + tile_col(x)]);
                }
            }
        }
    }
    return s;
}

// A small store of shared, immutable results by key: the most recently
// used first; the others leave once the store is over its byte budget.
template <class Key, class Value>
class SharedCache {
public:
    explicit SharedCache(size_t budget) : _budget(budget) {}

    template <class Make, class Bytes>
    std::shared_ptr<const Value> get(const Key& key, Make make, Bytes bytes_of)
    {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->first == key) {
                _entries.splice(_entries.begin(), _entries, it);
                return _entries.front().second;
            }
        }
        _entries.emplace_front(key, make());
        size_t bytes = 0;
        for (auto it = _entries.begin(); it != _entries.end();) {
            bytes += bytes_of(*it->second);
            if (bytes > _budget && it != _entries.begin())
                it = _entries.erase(it);
            else
                ++it;
        }
        return _entries.front().second;
    }

private:
    size_t _budget;
    std::list<std::pair<Key, std::shared_ptr<const Value>>> _entries;
};

// Screens are rebuilt on every planet state, and a new view of the same
// planet must not bake its surface again.
std::shared_ptr<const Surface> surface_for(const SurfaceKey& key)
{
    static SharedCache<SurfaceKey, Surface> cache(SURFACE_CACHE_BYTES);
    return cache.get(
        key, [&] { return make_surface(key); },
        [](const Surface& s) { return s.texels.size() * sizeof(Texel); });
}

// Texture width for a canvas side: about one texel per pixel across the
// disc's middle, in steps that every reduced copy can halve into whole tiles.
int texture_width(int side_px)
{
    const double wanted = TAU * DISC_RADIUS * side_px;
    const int w = static_cast<int>(std::ceil(wanted / TEXTURE_STEP)) * TEXTURE_STEP;
    return std::clamp(w, MIN_TEXTURE_WIDTH, MAX_TEXTURE_WIDTH);
}

using Disc = PlanetShader::Disc;
using DiscPixel = PlanetShader::DiscPixel;

struct DiscKey {
    int side;
    int width;  // of the texture; its reduced copies follow from it
    double seed;
    std::array<float, 3> atmosphere;
    bool operator==(const DiscKey&) const = default;
};

// For every pixel of the canvas: where on the globe it looks (after the
// axis tilt), how much sun it gets, how strongly the atmosphere glows there,
// and which reduced copy matches its footprint. The halo outside the disc
// never changes, so it goes into the base image once.
std::shared_ptr<const Disc> make_disc(const DiscKey& key, const Surface& s)
{
    const int side_px = key.side;
    const int w = s.width, h = w / 2;
    auto disc = std::make_shared<Disc>();
    disc->side = side_px;
    disc->base = QImage(side_px, side_px, QImage::Format_ARGB32_Premultiplied);
    disc->base.fill(Qt::transparent);

    const double centre = side_px / 2.0;
    const double radius = side_px * DISC_RADIUS;
    const double outer = side_px / 2.0;
    const double roll = (hash01(key.seed, 1.0) - 0.5) * 0.55;
    const double pitch = 0.28 + (hash01(key.seed, 2.0) - 0.5) * 0.2;
    const double cr = std::cos(roll), sr = std::sin(roll), cp = std::cos(pitch), sp = std::sin(pitch);
    // Sun from the upper left, a little behind the viewer's shoulder: a
    // crescent of night stays on the lower right.
    const Vec3 sun = normalized({-0.68, 0.46, 0.57});
    const Vec3 half = normalized(sun + Vec3{0, 0, 1});
    const Vec3 air{key.atmosphere[0], key.atmosphere[1], key.atmosphere[2]};

    // View normal of canvas point (px, py), clamped to the rim outside.
    auto normal_at = [&](double px, double py) {
        double sx = (px - centre) / radius, sy = (centre - py) / radius;
        const double r2 = sx * sx + sy * sy;
        if (r2 >= 1.0) {
            const double r = std::sqrt(r2);
            return Vec3{sx / r, sy / r, 0.0};
        }
        return Vec3{sx, sy, std::sqrt(1.0 - r2)};
    };
    // Texel coordinates (u, v) of a view normal.
    auto texel_at = [&](Vec3 n) {
        const double x1 = n.x * cr - n.y * sr, y1 = n.x * sr + n.y * cr;
        const double y2 = y1 * cp + n.z * sp, z2 = -y1 * sp + n.z * cp;
        const double lon = std::atan2(x1, z2), lat = std::asin(std::clamp(y2, -1.0, 1.0));
        return std::pair<double, double>{(lon / TAU + 0.5) * w, (0.5 - lat / PI) * h};
    };
    auto halo_at = [&](double dist, double dx, double dy) {
        if (dist >= outer || dist <= 0.0)
            return 0.0;
        const double t = std::clamp((dist - radius) / (outer - radius), 0.0, 1.0);
        const double facing = (dx * sun.x - dy * sun.y) / dist;
        return std::pow(1.0 - t, 2.4) * (0.15 + 0.85 * smoothstep(-0.5, 0.7, facing)) * 0.7;
    };

    // Texel coordinates at every pixel centre, one row and column beyond the
    // canvas, so footprints are differences of neighbours.
    const int grid = side_px + 1;
    std::vector<std::pair<float, float>> uv(size_t(grid) * grid);
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x) {
            const auto [u, v] = texel_at(normal_at(x + 0.5, y + 0.5));
            uv[size_t(y) * grid + x] = {static_cast<float>(u), static_cast<float>(v)};
        }
    auto wrap = [w](double d) { return d > w / 2.0 ? d - w : (d < -w / 2.0 ? d + w : d); };

    uint32_t* frame = reinterpret_cast<uint32_t*>(disc->base.bits());
    disc->inside.reserve(size_t(PI * radius * radius));
    for (int y = 0; y < side_px; ++y) {
        for (int x = 0; x < side_px; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double dx = px - centre, dy = py - centre;
            const double dist = std::sqrt(dx * dx + dy * dy);
            const double cover = std::clamp(radius - dist + 0.5, 0.0, 1.0);
            const double halo = dist > radius - 0.5 ? halo_at(dist, dx, dy) : 0.0;
            const uint32_t dst = uint32_t(y) * side_px + x;
            if (cover <= 0.0) {
                if (halo > 0.0)
                    frame[dst] = qRgba(byte(air.x * halo), byte(air.y * halo), byte(air.z * halo), byte(halo));
                continue;
            }
            const Vec3 n = normal_at(px, py);
            const auto [u, v] = uv[size_t(y) * grid + x];
            const auto [ux, vx] = uv[size_t(y) * grid + x + 1];
            const auto [uy, vy] = uv[size_t(y + 1) * grid + x];
            auto level_for = [](double texels_per_pixel) {
                return std::clamp(ifloor(std::log2(std::max(texels_per_pixel, 1.0)) + 0.3), 0, MIP_LEVELS - 1);
            };
            const int lu = level_for(std::max(std::abs(wrap(ux - u)), std::abs(wrap(uy - u))));
            const int lv = level_for(std::max(std::abs(vx - v), std::abs(vy - v)));

            const double nl = dot(n, sun);
            const double lit = clamp01((nl + 0.06) / 1.06);
            const double light = 0.025 + 1.04 * lit;
            double glint = 0.0;
            if (nl > 0.0) {
                double g = std::max(dot(n, half), 0.0);
                for (int i = 0; i < 6; ++i)  // g^64: a small, sharp highlight
                    g *= g;
                glint = g * 0.85 + 0.08 * lit * lit;
            }
            const double limb = 1.0 - n.z;
            const double rim = limb * limb * limb * (0.08 + 0.92 * smoothstep(-0.3, 0.55, nl)) * 0.6 +
                               0.03 * lit;
            const Vec3 glow = air * (rim * cover) + air * (halo * (1.0 - cover));

            const int lw = w >> lu, lh = h >> lv;
            const int row = std::clamp(ifloor(v / (1 << lv)), 0, lh - 1);
            double lon = std::fmod(double(u), double(w));
            if (lon < 0.0)
                lon += w;
            DiscPixel d{};
            d.dst = dst;
            d.row = tile_row(s.offset[lu][lv], lw, row);
            d.lon = std::min(static_cast<uint32_t>(lon * (1 << LON_BITS)), (uint32_t(w) << LON_BITS) - 1);
            d.light = static_cast<uint16_t>(light * 256.0 + 0.5);
            d.glint = byte(glint);
            d.cover = byte(cover);
            d.u_shift = static_cast<uint8_t>(lu);
            d.add_a = byte(halo * (1.0 - cover));
            d.add_r = byte(glow.x);
            d.add_g = byte(glow.y);
            d.add_b = byte(glow.z);
            (d.cover == 255 && d.add_a == 0 ? disc->inside : disc->edge).push_back(d);
        }
    }
    return disc;
}

// A new view of the same planet at the same size maps nothing again.
std::shared_ptr<const Disc> disc_for(const DiscKey& key, const Surface& surface)
{
    static SharedCache<DiscKey, Disc> cache(DISC_CACHE_BYTES);
    return cache.get(
        key, [&] { return make_disc(key, surface); },
        [](const Disc& d) {
            return (d.inside.size() + d.edge.size()) * sizeof(DiscPixel) + size_t(d.base.sizeInBytes());
        });
}

} // namespace

// ---- parameters ------------------------------------------------------------------

PlanetShader::PlanetShader() = default;
PlanetShader::~PlanetShader() = default;

int PlanetShader::disc_pixels() const
{
    return _disc ? static_cast<int>(_disc->inside.size() + _disc->edge.size()) : 0;
}

bool PlanetShader::set_param(const QString& name, const QVariant& value)
{
    auto number = [&](double& field, double lo, double hi) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        const double clamped = std::clamp(v, lo, hi);
        if (clamped != field) {
            field = clamped;
            _surface_dirty = true;
        }
        return true;
    };
    auto colour = [&](QColor& field) {
        const QColor c = value.metaType().id() == QMetaType::QColor ? value.value<QColor>()
                                                                     : QColor(value.toString());
        if (!c.isValid())
            return false;
        if (c.toRgb() != field) {
            field = c.toRgb();
            _surface_dirty = true;
        }
        return true;
    };
    if (name == QLatin1String("seed")) {
        const double before = _p.seed;
        if (!number(_p.seed, -1e6, 1e6))
            return false;
        // The seed also tilts the axis, which the disc map holds.
        _disc_dirty = _disc_dirty || before != _p.seed;
        return true;
    }
    if (name == QLatin1String("color_low"))
        return colour(_p.color_low);
    if (name == QLatin1String("color_mid"))
        return colour(_p.color_mid);
    if (name == QLatin1String("color_high"))
        return colour(_p.color_high);
    if (name == QLatin1String("atmosphere")) {
        const QColor before = _p.atmosphere;
        if (!colour(_p.atmosphere))
            return false;
        _disc_dirty = _disc_dirty || before != _p.atmosphere;
        return true;
    }
    if (name == QLatin1String("sea_level"))
        return number(_p.sea_level, 0.0, 1.0);
    if (name == QLatin1String("clouds"))
        return number(_p.clouds, 0.0, 1.0);
    if (name == QLatin1String("lava"))
        return number(_p.lava, 0.0, 1.0);
    if (name == QLatin1String("bands"))
        return number(_p.bands, 0.0, 1.0);
    if (name == QLatin1String("rotation_speed")) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        _p.rotation_speed = std::clamp(v, -100.0, 100.0);
        return true;
    }
    if (name == QLatin1String("octaves")) {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok)
            return false;
        const int clamped = std::clamp(v, 1, 8);
        if (clamped != _p.octaves) {
            _p.octaves = clamped;
            _surface_dirty = true;
        }
        return true;
    }
    return false;
}

QVariant PlanetShader::param(const QString& name) const
{
    if (name == QLatin1String("seed"))
        return _p.seed;
    if (name == QLatin1String("color_low"))
        return _p.color_low;
    if (name == QLatin1String("color_mid"))
        return _p.color_mid;
    if (name == QLatin1String("color_high"))
        return _p.color_high;
    if (name == QLatin1String("atmosphere"))
        return _p.atmosphere;
    if (name == QLatin1String("sea_level"))
        return _p.sea_level;
    if (name == QLatin1String("clouds"))
        return _p.clouds;
    if (name == QLatin1String("lava"))
        return _p.lava;
    if (name == QLatin1String("bands"))
        return _p.bands;
    if (name == QLatin1String("rotation_speed"))
        return _p.rotation_speed;
    if (name == QLatin1String("octaves"))
        return _p.octaves;
    return {};
}

// ---- time ------------------------------------------------------------------------

bool PlanetShader::advance(double dt)
{
    if (std::isfinite(dt) && dt > 0.0) {
        _phase = std::fmod(_phase + dt * _p.rotation_speed, TAU);
        if (_phase < 0.0)
            _phase += TAU;
    }
    return !_surface || _surface_dirty || _disc_dirty || _rotation_shift() != _shown_shift;
}

double PlanetShader::seconds_per_step() const
{
    if (!_surface || _p.rotation_speed == 0.0)
        return 0.0;
    const double steps = double(_surface->width << LON_BITS) / SHIFT_STEP;
    return TAU / (std::fabs(_p.rotation_speed) * steps);
}

// The rotation as a texel offset (fixed point), in steps of SHIFT_STEP.
int PlanetShader::_rotation_shift() const
{
    if (!_surface)
        return 0;
    const int span = _surface->width << LON_BITS;
    const int steps = static_cast<int>(_phase / TAU * (span / SHIFT_STEP));
    return std::clamp(steps * SHIFT_STEP, 0, span - SHIFT_STEP);
}

// ---- painting --------------------------------------------------------------------

void PlanetShader::paint(QPainter& p, const QRectF& rect) const
{
    const double side = std::min(rect.width(), rect.height());
    if (!(side > 0.0))
        return;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Beyond this the disc map would cost more memory than any screen needs;
    // a larger canvas shows the frame scaled up.
    constexpr double MAX_SIDE_PX = 1400.0;
    const int side_px = static_cast<int>(std::lround(std::min(side * dpr, MAX_SIDE_PX)));
    if (side_px <= 0)
        return;
    _prepare(side_px, dpr);
    _project();
    const QRectF target(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
    p.drawImage(target, _frame);
}

void PlanetShader::_prepare(int side_px, double dpr) const
{
    const int width = texture_width(side_px);
    if (_surface_dirty || !_surface || _surface->width != width) {
        SurfaceKey key{};
        key.seed = _p.seed;
        const QColor cs[4] = {_p.color_low, _p.color_mid, _p.color_high, _p.atmosphere};
        for (int i = 0; i < 4; ++i) {
            key.colours[i * 3 + 0] = static_cast<float>(cs[i].redF());
            key.colours[i * 3 + 1] = static_cast<float>(cs[i].greenF());
            key.colours[i * 3 + 2] = static_cast<float>(cs[i].blueF());
        }
        key.sea = _p.sea_level;
        key.clouds = _p.clouds;
        key.lava = _p.lava;
        key.bands = _p.bands;
        key.octaves = _p.octaves;
        key.width = width;
        auto next = surface_for(key);
        if (next != _surface) {
            // The disc map holds texel rows, so only a new texture size
            // needs a new map; new texels just need projecting.
            _disc_dirty = _disc_dirty || !_surface || _surface->width != next->width;
            _surface = std::move(next);
            _shown_shift = -1;
        }
        _surface_dirty = false;
    }
    if (_disc_dirty || !_disc || _disc->side != side_px) {
        const QColor air = _p.atmosphere;
        const DiscKey key{side_px, _surface->width, _p.seed,
                          {float(air.redF()), float(air.greenF()), float(air.blueF())}};
        _disc = disc_for(key, *_surface);
        _frame = _disc->base.copy();
        _disc_dirty = false;
        _shown_shift = -1;
    }
    _frame.setDevicePixelRatio(dpr);
}

namespace {

// One disc pixel from its one texel. `Glows` picks what the texel's
// special byte means and `Edge` whether the pixel is partly outside the
// disc, so both choices are made once per frame, not per pixel.
template <bool Glows, bool Edge>
void project_pixels(const std::vector<DiscPixel>& pixels, const Surface& s, uint32_t shift,
                    uint32_t* frame)
{
    const Texel* tex = s.texels.data();
    const uint32_t span = uint32_t(s.width) << LON_BITS;
    // Sampling further west as the phase grows turns the surface eastwards.
    const uint32_t back = span - shift;
    for (const auto& d : pixels) {
        uint32_t u = d.lon + back;
        if (u >= span)
            u -= span;
        const Texel t = tex[d.row + tile_col((u >> LON_BITS) >> d.u_shift)];
        uint32_t r = t.r * d.light, g = t.g * d.light, b = t.b * d.light;
        if constexpr (Glows) {
            const uint32_t e = s.glow[t.special];
            r = (r >> 8) + (e >> 16);
            g = (g >> 8) + ((e >> 8) & 0xff);
            b = (b >> 8) + (e & 0xff);
        } else {
            const uint32_t shine = t.special * d.glint;
            r = (r + shine) >> 8;
            g = (g + shine) >> 8;
            b = (b + shine) >> 8;
        }
        if constexpr (Edge) {
            const uint32_t cover = d.cover + 1u;
            r = (std::min(r, 255u) * cover >> 8) + d.add_r;
            g = (std::min(g, 255u) * cover >> 8) + d.add_g;
            b = (std::min(b, 255u) * cover >> 8) + d.add_b;
            const uint32_t a = std::min(uint32_t(d.cover) + d.add_a, 255u);
            frame[d.dst] = (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
        } else {
            r = std::min(r + d.add_r, 255u);
            g = std::min(g + d.add_g, 255u);
            b = std::min(b + d.add_b, 255u);
            frame[d.dst] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
}

template <bool Glows>
void project_all(const std::vector<DiscPixel>& inside,
                 const std::vector<DiscPixel>& edge, const Surface& s, uint32_t shift,
                 uint32_t* frame)
{
    project_pixels<Glows, false>(inside, s, shift, frame);
    project_pixels<Glows, true>(edge, s, shift, frame);
}

} // namespace

// The per-frame work: one texel per disc pixel, lit, glinting or glowing.
void PlanetShader::_project() const
{
    const int shift = _rotation_shift();
    if (shift == _shown_shift)
        return;
    uint32_t* frame = reinterpret_cast<uint32_t*>(_frame.bits());
    if (_surface->glows)
        project_all<true>(_disc->inside, _disc->edge, *_surface, uint32_t(shift), frame);
    else
        project_all<false>(_disc->inside, _disc->edge, *_surface, uint32_t(shift), frame);
    _shown_shift = shift;
    ++_frames;
}
