"""The game's one palette: ink and paper, and eight hues with a light and a dark value each.

Every texel the generator writes is one of these colours (or transparent), so that each theme
can still be read at 1x as flat blocks: a theme's ground is a light hue on top of a dark one.
Snapping to the palette is done in OKLab, where distances follow what the eye sees.
"""
import numpy as np

# Name -> sRGB. Order matters: it is the order of the swatch and of the indexed lookups.
COLOURS = {
    "ink": (27, 28, 46),
    "paper": (243, 239, 220),
    "stone_light": (163, 172, 192),
    "stone_dark": (90, 98, 124),
    "grass_light": (146, 207, 92),
    "grass_dark": (61, 132, 70),
    "earth_light": (201, 143, 92),
    "earth_dark": (111, 67, 49),
    "gold_light": (255, 216, 102),
    "gold_dark": (201, 138, 44),
    "red_light": (255, 95, 76),
    "red_dark": (168, 42, 62),
    "sky_light": (134, 205, 242),
    "sky_dark": (59, 100, 174),
    "teal_light": (95, 224, 198),
    "teal_dark": (34, 137, 138),
    "violet_light": (185, 140, 240),
    "violet_dark": (84, 56, 143),
}

NAMES = list(COLOURS)
HUES = ["stone", "grass", "earth", "gold", "red", "sky", "teal", "violet"]

# What each colour is for, shown on the swatch and in the README.
USES = {
    "ink": "outlines, deepest shadow, dead lasers",
    "paper": "highlights, glints, text, the laser core",
    "stone": "rock, metal, silver key, dull (harmless) blocks",
    "grass": "meadow top, leaves",
    "earth": "soil, wood, doors",
    "gold": "gold key, picture frame, lit circuit, pickups",
    "red": "danger: spikes that hurt, live lasers, lava",
    "sky": "sky, water, warp gate pair A",
    "teal": "Pix",
    "violet": "the source (void) theme, warp gate pair B",
}


def rgba(name, alpha=255):
    """The colour of a palette name as an (r, g, b, a) tuple."""
    r, g, b = COLOURS[name]
    return (r, g, b, alpha)


def _srgb_to_linear(c):
    c = np.asarray(c, dtype=np.float64) / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(c):
    """Linear light 0..1 -> sRGB 0..255 (float)."""
    c = np.clip(c, 0.0, 1.0)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * np.power(c, 1 / 2.4) - 0.055) * 255.0


def srgb_to_linear(c):
    """sRGB 0..255 -> linear light 0..1."""
    return _srgb_to_linear(c)


def to_oklab(rgb):
    """sRGB 0..255 (..., 3) -> OKLab (..., 3)."""
    lin = _srgb_to_linear(rgb)
    m1 = np.array([[0.4122214708, 0.5363325363, 0.0514459929],
                   [0.2119034982, 0.6806995451, 0.1073969566],
                   [0.0883024619, 0.2817188376, 0.6299787005]])
    m2 = np.array([[0.2104542553, 0.7936177850, -0.0040720468],
                   [1.9779984951, -2.4285922050, 0.4505937099],
                   [0.0259040371, 0.7827717662, -0.8086757660]])
    lms = lin @ m1.T
    return np.cbrt(lms) @ m2.T


PALETTE_RGB = np.array([COLOURS[n] for n in NAMES], dtype=np.uint8)
PALETTE_LAB = to_oklab(PALETTE_RGB)


def indices(names):
    """Palette indices of a list of names."""
    return [NAMES.index(n) for n in names]


def swatch(path):
    """Writes the palette swatch: one column per hue (light over dark), ink and paper first."""
    from PIL import Image

    import font

    cell = 28
    cols = ["ink/paper"] + HUES
    w, h = len(cols) * cell, cell * 2 + 10
    img = np.zeros((h, w, 4), dtype=np.uint8)
    img[:, :] = rgba("ink")
    for i, hue in enumerate(cols):
        top, bottom = ("paper", "ink") if i == 0 else (hue + "_light", hue + "_dark")
        img[0:cell, i * cell:(i + 1) * cell] = rgba(top)
        img[cell:2 * cell, i * cell:(i + 1) * cell] = rgba(bottom)
        label = "INK" if i == 0 else hue[:5].upper()
        font.draw_text(img, label, i * cell + 1, 2 * cell + 2, rgba("paper"), small=True)
    Image.fromarray(img, "RGBA").resize((w * 4, h * 4), Image.NEAREST).save(path, optimize=True)
