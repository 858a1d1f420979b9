"""A small sample map painted with a theme's tiles, for the contact sheets."""
import numpy as np

import pixel as px
import tiles

# '#' ground, '=' platform, decorations by letter: t tuft, g tall grass, f/F flowers, o rock,
# b bush, m mushroom, s sign, h hanging; w/W back wall.
SAMPLE = [
    "..........................",
    "..........................",
    "........h.........h.......",
    "....===.....######........",
    "...........W######W.......",
    ".......t...wwwwwwww.......",
    "..f.......#wwwwWwww#...b..",
    ".####..=.##wwwwwwww##.####",
    ".####....##wwwwwwww##.#..#",
    ".#####.....g.f...o...s#..#",
    "##########mo#####.########",
    "######################....",
]
DECOR = {"t": 32, "g": 33, "f": 34, "F": 35, "o": 36, "b": 37, "m": 38, "s": 39, "h": 29,
         "w": 30, "W": 31}


def sample_map(theme_tiles):
    """The sample map as a picture (ground + platforms + decoration + frame border)."""
    H, W = len(SAMPLE), len(SAMPLE[0])
    solid = [[c == "#" for c in row] for row in SAMPLE]
    ids = tiles.autotile(solid)
    img = px.canvas((W + 2) * 16, (H + 2) * 16)

    def put(tid, x, y):
        px.paste(img, theme_tiles[tid], (x + 1) * 16, (y + 1) * 16)

    for y, row in enumerate(SAMPLE):
        for x, c in enumerate(row):
            if c in "wW":
                put(DECOR[c], x, y)
    for y, row in enumerate(SAMPLE):
        for x, c in enumerate(row):
            if ids[y][x] is not None:
                put(ids[y][x], x, y)
            elif c == "=":
                left = x > 0 and row[x - 1] == "="
                right = x + 1 < W and row[x + 1] == "="
                put(5 if left and right else 4 if right else 6 if left else 7, x, y)
            elif c in DECOR and c not in "wW":
                put(DECOR[c], x, y)
    # the frame around the picture
    for x in range(1, W + 1):
        px.paste(img, theme_tiles[41], x * 16, 0)
        px.paste(img, theme_tiles[46], x * 16, (H + 1) * 16)
    for y in range(1, H + 1):
        px.paste(img, theme_tiles[43], 0, y * 16)
        px.paste(img, theme_tiles[44], (W + 1) * 16, y * 16)
    px.paste(img, theme_tiles[40], 0, 0)
    px.paste(img, theme_tiles[42], (W + 1) * 16, 0)
    px.paste(img, theme_tiles[45], 0, (H + 1) * 16)
    px.paste(img, theme_tiles[47], (W + 1) * 16, (H + 1) * 16)
    return img


def split_tileset(img):
    """{id: tile picture} of a tileset picture."""
    return {tid: img[(tid // 8) * 16:(tid // 8 + 1) * 16, (tid % 8) * 16:(tid % 8 + 1) * 16]
            for tid in range(48)}
