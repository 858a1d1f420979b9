#include "engine/physics/tile_outline.h"

#include <array>
#include <cstdint>

namespace engine {
namespace {

// Directions in counter-clockwise order, so that (d + 1) % 4 is a left turn in y-up space.
enum Dir : int { East = 0, North = 1, West = 2, South = 3 };
constexpr std::array<int, 4> kStepX = {1, 0, -1, 0};
constexpr std::array<int, 4> kStepY = {0, 1, 0, -1};

int leftOf(int d) {
    return (d + 1) % 4;
}
int rightOf(int d) {
    return (d + 3) % 4;
}

struct Lattice {
    int columns = 0;  // corner points per row: grid width + 1
    int index(int x, int y) const { return y * columns + x; }
    int x(int v) const { return v % columns; }
    int y(int v) const { return v / columns; }
};

// Splits a closed walk at every point it visits twice, so that each piece is a simple loop.
// Only a corner where two solid cells touch diagonally can be visited twice.
void splitAtRepeatedPoints(const std::vector<int>& walk, std::vector<int>& slotOf,
                           std::vector<std::vector<int>>& loops) {
    std::vector<int> stack;
    stack.reserve(walk.size());
    for (int v : walk) {
        if (int slot = slotOf[v]; slot >= 0) {
            std::vector<int> piece(stack.begin() + slot, stack.end());
            for (int p : piece) slotOf[p] = -1;
            stack.resize(static_cast<size_t>(slot));
            loops.push_back(std::move(piece));
        }
        slotOf[v] = static_cast<int>(stack.size());
        stack.push_back(v);
    }
    for (int p : stack) slotOf[p] = -1;
    if (!stack.empty()) loops.push_back(std::move(stack));
}

// Keeps only the corners of a loop of lattice points: points between two steps in the same
// direction are dropped, so a straight run of any length is one edge.
std::vector<Vec2> cornersOf(const std::vector<int>& loop, const Lattice& lattice) {
    std::vector<Vec2> corners;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        const int prev = loop[(i + n - 1) % n], cur = loop[i], next = loop[(i + 1) % n];
        const int inX = lattice.x(cur) - lattice.x(prev), inY = lattice.y(cur) - lattice.y(prev);
        const int outX = lattice.x(next) - lattice.x(cur), outY = lattice.y(next) - lattice.y(cur);
        // Steps are axis-aligned, so a zero cross product means the same direction.
        if (inX * outY - inY * outX != 0) {
            corners.push_back(
                {static_cast<float>(lattice.x(cur)), static_cast<float>(lattice.y(cur))});
        }
    }
    return corners;
}

}  // namespace

std::vector<std::vector<Vec2>> buildTileOutlines(int width, int height,
                                                 const std::function<bool(int x, int y)>& solid) {
    std::vector<std::vector<Vec2>> outlines;
    if (width <= 0 || height <= 0 || !solid) return outlines;

    std::vector<uint8_t> cells(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) cells[static_cast<size_t>(y) * width + x] = solid(x, y);
    auto isSolid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               cells[static_cast<size_t>(y) * width + x] != 0;
    };

    // Every cell side between a solid and a free cell becomes a unit edge, directed so the solid
    // cell is on its left. Each corner point keeps a bit per outgoing direction.
    const Lattice lattice{width + 1};
    const size_t points = static_cast<size_t>(width + 1) * static_cast<size_t>(height + 1);
    std::vector<uint8_t> outgoing(points, 0), used(points, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!isSolid(x, y)) continue;
            if (!isSolid(x, y - 1)) outgoing[lattice.index(x, y)] |= 1 << East;
            if (!isSolid(x + 1, y)) outgoing[lattice.index(x + 1, y)] |= 1 << North;
            if (!isSolid(x, y + 1)) outgoing[lattice.index(x + 1, y + 1)] |= 1 << West;
            if (!isSolid(x - 1, y)) outgoing[lattice.index(x, y + 1)] |= 1 << South;
        }
    }

    // The way on from a point, arriving in direction d. Where two cells touch diagonally the
    // point has two ways out; turning left keeps hugging the cell just passed. A walk can still
    // come back through such a point (a pocket that opens at a corner): the split below parts it.
    auto nextDir = [&](int v, int d) {
        for (int candidate : {leftOf(d), d, rightOf(d)})
            if (outgoing[v] & (1 << candidate)) return candidate;
        return -1;  // unreachable: every edge into a point has an edge out of it
    };

    std::vector<int> slotOf(points, -1);
    std::vector<std::vector<int>> loops;
    std::vector<int> walk;
    for (int start = 0; start < static_cast<int>(points); ++start) {
        for (int d0 = 0; d0 < 4; ++d0) {
            if (!(outgoing[start] & (1 << d0)) || (used[start] & (1 << d0))) continue;
            walk.clear();
            walk.push_back(start);
            used[start] |= 1 << d0;
            int cur = start, d = d0;
            for (;;) {
                cur = lattice.index(lattice.x(cur) + kStepX[d], lattice.y(cur) + kStepY[d]);
                const int nd = nextDir(cur, d);
                if (nd < 0 || (used[cur] & (1 << nd))) break;  // back at the first edge
                used[cur] |= 1 << nd;
                walk.push_back(cur);
                d = nd;
            }
            loops.clear();
            splitAtRepeatedPoints(walk, slotOf, loops);
            for (const auto& loop : loops) outlines.push_back(cornersOf(loop, lattice));
        }
    }
    return outlines;
}

}  // namespace engine
