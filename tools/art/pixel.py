"""Pictures as numpy arrays, drawing primitives, and the ratio pipeline.

A picture is an (height, width, 4) uint8 RGBA array, y down, drawn at 16 texels per tile.
The pipeline makes the coarser ratios from it: a box filter down to r x r texels per tile
(averaged in linear light, weighted by alpha), a snap to the palette (optionally to a subset,
so a spike never turns brown), then a hand touch on the small picture where the derived one
reads badly, and finally a nearest-neighbour scale back up to 16 texels per tile, so every
ratio's picture has the same size in the world.
"""
import json
import os
import re

import numpy as np
from PIL import Image, ImageDraw

import palette as pal

TILE = 16
RATIOS = [16, 8, 4, 2, 1]
OPAQUE = 255
# Alpha of a "faint" look: something you can walk through.
FAINT = 88


def C(name, alpha=OPAQUE):
    """A palette colour as an RGBA tuple (names as in palette.COLOURS)."""
    return pal.rgba(name, alpha)


CLEAR = (0, 0, 0, 0)


def canvas(w, h, fill=None):
    """A new picture, transparent or filled with a colour."""
    img = np.zeros((h, w, 4), dtype=np.uint8)
    if fill is not None:
        img[:, :] = _col(fill)
    return img


def _col(c):
    if isinstance(c, str):
        return C(c)
    return tuple(c)


# --- drawing -------------------------------------------------------------------------------

def rect(img, x0, y0, x1, y1, c):
    """Fills the inclusive rectangle (clipped to the picture)."""
    H, W = img.shape[:2]
    xa, xb = max(0, min(x0, x1)), min(W - 1, max(x0, x1))
    ya, yb = max(0, min(y0, y1)), min(H - 1, max(y0, y1))
    if xa <= xb and ya <= yb:
        img[ya:yb + 1, xa:xb + 1] = _col(c)


def frame_rect(img, x0, y0, x1, y1, c):
    """Draws the one-texel border of the inclusive rectangle."""
    rect(img, x0, y0, x1, y0, c)
    rect(img, x0, y1, x1, y1, c)
    rect(img, x0, y0, x0, y1, c)
    rect(img, x1, y0, x1, y1, c)


def px(img, x, y, c):
    """Sets one texel if it is inside the picture."""
    H, W = img.shape[:2]
    if 0 <= x < W and 0 <= y < H:
        img[y, x] = _col(c)


def pixels(img, pts, c):
    """Sets a list of texels."""
    for x, y in pts:
        px(img, x, y, c)


def line(img, x0, y0, x1, y1, c):
    """A one-texel line (Bresenham)."""
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        px(img, x0, y0, c)
        if x0 == x1 and y0 == y1:
            break
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def _mask_draw(img, fn):
    H, W = img.shape[:2]
    m = Image.new("1", (W, H), 0)
    fn(ImageDraw.Draw(m))
    return np.array(m, dtype=bool)


def poly_mask(img, pts):
    """The mask of a filled polygon (texel centres inside the outline)."""
    return _mask_draw(img, lambda d: d.polygon([tuple(p) for p in pts], fill=1))


def poly(img, pts, c):
    """Fills a polygon."""
    img[poly_mask(img, pts)] = _col(c)


def ellipse_mask(img, x0, y0, x1, y1):
    """The mask of a filled ellipse in the inclusive box."""
    return _mask_draw(img, lambda d: d.ellipse([x0, y0, x1, y1], fill=1))


def ellipse(img, x0, y0, x1, y1, c):
    """Fills an ellipse in the inclusive box."""
    img[ellipse_mask(img, x0, y0, x1, y1)] = _col(c)


def disc_mask(shape, cx, cy, r):
    """Texels whose centres lie within r of (cx, cy)."""
    H, W = shape[:2]
    yy, xx = np.mgrid[0:H, 0:W]
    return (xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2 <= r * r


def fill(img, mask, c):
    """Paints every texel of a mask."""
    img[mask] = _col(c)


def opaque(img):
    """Mask of texels that are not transparent."""
    return img[:, :, 3] > 0


def grow(mask, diagonal=False):
    """The mask grown by one texel (4- or 8-neighbourhood)."""
    g = mask.copy()
    g[1:, :] |= mask[:-1, :]
    g[:-1, :] |= mask[1:, :]
    g[:, 1:] |= mask[:, :-1]
    g[:, :-1] |= mask[:, 1:]
    if diagonal:
        g[1:, 1:] |= mask[:-1, :-1]
        g[:-1, :-1] |= mask[1:, 1:]
        g[1:, :-1] |= mask[:-1, 1:]
        g[:-1, 1:] |= mask[1:, :-1]
    return g


def shrink(mask):
    """The mask with its 4-connected border removed."""
    return ~grow(~mask)


def edge(mask):
    """The inner border of a mask."""
    return mask & ~shrink(mask)


def outline(img, c="ink", diagonal=False):
    """Adds a one-texel outline around everything opaque."""
    m = opaque(img)
    ring = grow(m, diagonal) & ~m
    img[ring] = _col(c)
    return img


def paste(dst, src, x, y):
    """Draws src over dst with its top-left at (x, y); src texels with alpha 0 are skipped and
    semi-transparent ones are blended."""
    H, W = dst.shape[:2]
    h, w = src.shape[:2]
    x0, y0, x1, y1 = max(0, x), max(0, y), min(W, x + w), min(H, y + h)
    if x0 >= x1 or y0 >= y1:
        return dst
    s = src[y0 - y:y1 - y, x0 - x:x1 - x].astype(np.float64)
    d = dst[y0:y1, x0:x1].astype(np.float64)
    sa = s[:, :, 3:4] / 255.0
    da = d[:, :, 3:4] / 255.0
    oa = sa + da * (1 - sa)
    rgb = np.where(oa > 0, (s[:, :, :3] * sa + d[:, :, :3] * da * (1 - sa)) / np.maximum(oa, 1e-9), 0)
    out = np.concatenate([rgb, oa * 255.0], axis=2)
    dst[y0:y1, x0:x1] = np.round(out).astype(np.uint8)
    return dst


def checker(shape, phase=0, step=1):
    """A checkerboard mask (for dithering); step 2 gives a sparser pattern."""
    H, W = shape[:2]
    yy, xx = np.mgrid[0:H, 0:W]
    if step == 1:
        return (xx + yy + phase) % 2 == 0
    return ((xx + phase) % step == 0) & ((yy + (xx // step) % 2 * (step // 2)) % step == 0)


def with_alpha(img, alpha):
    """A copy whose opaque texels have the given alpha."""
    out = img.copy()
    out[:, :, 3] = np.where(out[:, :, 3] > 0, alpha, 0)
    return out


def flip_x(img):
    """Mirrored left to right."""
    return img[:, ::-1].copy()


def shift(img, dx, dy):
    """Moved by (dx, dy) texels, what leaves the picture is lost."""
    out = np.zeros_like(img)
    H, W = img.shape[:2]
    xs0, xs1 = max(0, -dx), min(W, W - dx)
    ys0, ys1 = max(0, -dy), min(H, H - dy)
    if xs0 < xs1 and ys0 < ys1:
        out[ys0 + dy:ys1 + dy, xs0 + dx:xs1 + dx] = img[ys0:ys1, xs0:xs1]
    return out


def recolour(img, mapping):
    """Replaces palette colours by name: {"teal_light": "red_light", ...}."""
    out = img.copy()
    for a, b in mapping.items():
        ca = np.array(C(a)[:3], dtype=np.uint8)
        m = np.all(img[:, :, :3] == ca, axis=2) & (img[:, :, 3] > 0)
        out[m, :3] = C(b)[:3]
    return out


# --- the ratio pipeline ----------------------------------------------------------------------

def down(img, block):
    """Box filter: each block x block square becomes one texel (alpha-weighted, linear light)."""
    if block == 1:
        return img.copy()
    H, W = img.shape[:2]
    assert H % block == 0 and W % block == 0, "picture size must be a multiple of the block"
    a = img[:, :, 3].astype(np.float64) / 255.0
    lin = pal.srgb_to_linear(img[:, :, :3]) * a[:, :, None]
    h, w = H // block, W // block
    lin = lin.reshape(h, block, w, block, 3).sum(axis=(1, 3))
    asum = a.reshape(h, block, w, block).sum(axis=(1, 3))
    rgb = np.where(asum[:, :, None] > 0, lin / np.maximum(asum[:, :, None], 1e-9), 0)
    out = np.zeros((h, w, 4), dtype=np.uint8)
    out[:, :, :3] = np.round(pal.linear_to_srgb(rgb)).astype(np.uint8)
    out[:, :, 3] = np.round(asum / (block * block) * 255.0).astype(np.uint8)
    return out


def coverage(img, block):
    """Per block: the share of opaque texels and the share of any visible texels."""
    H, W = img.shape[:2]
    h, w = H // block, W // block
    op = (img[:, :, 3] >= 200).astype(np.float64).reshape(h, block, w, block).mean(axis=(1, 3))
    vis = (img[:, :, 3] > 0).astype(np.float64).reshape(h, block, w, block).mean(axis=(1, 3))
    return op, vis


def snap(img, allowed=None, cut=0.5, faint_cut=None, cover=None):
    """Snaps colours to the palette (or to the allowed names) and alpha to clear, faint or
    opaque. A texel is opaque when at least `cut` of its block was opaque; otherwise it is
    faint when at least `cut` of the block was visible and some of it faint, or (with
    `faint_cut`) when at least `faint_cut` of the block was visible; else clear. `cover` is
    the (opaque, visible) shares from `coverage`, taken from the texels' own alpha if left out."""
    out = img.copy()
    idx = pal.indices(allowed) if allowed else list(range(len(pal.NAMES)))
    lab = pal.to_oklab(img[:, :, :3].astype(np.float64))
    plab = pal.PALETTE_LAB[idx]
    d = ((lab[:, :, None, :] - plab[None, None, :, :]) ** 2).sum(axis=3)
    nearest = np.array(idx)[np.argmin(d, axis=2)]
    out[:, :, :3] = pal.PALETTE_RGB[nearest]
    if cover is None:
        cover = coverage(img, 1)
    op, vis = cover
    eps = 1e-9
    opaque_now = op >= cut - eps
    some_faint = vis - op > eps
    faint_now = ~opaque_now & (((vis >= cut - eps) & some_faint) |
                               ((faint_cut is not None) & (vis >= (faint_cut or 0) - eps) & (vis > 0)))
    alpha = np.where(opaque_now, OPAQUE, np.where(faint_now, FAINT, 0)).astype(np.uint8)
    out[:, :, 3] = alpha
    out[alpha == 0] = 0
    return out


def up(img, block):
    """Nearest-neighbour scale: each texel becomes a block x block square."""
    if block == 1:
        return img.copy()
    return img.repeat(block, axis=0).repeat(block, axis=1)


def derive(img16, ratio, allowed=None, cut=0.5, faint_cut=None, touch=None):
    """The picture at a ratio, at 16 texels per tile: box filter to `ratio` texels per tile,
    palette snap, hand touch `touch(small, ratio)` (may edit in place or return a new small
    picture), nearest-neighbour back up."""
    block = TILE // ratio
    small = snap(down(img16, block), allowed, cut, faint_cut, coverage(img16, block))
    if touch is not None:
        r = touch(small, ratio)
        if r is not None:
            small = r
    return up(small, block)


def all_ratios(img16, **kw):
    """{ratio: derived picture} for the five ratios."""
    return {r: derive(img16, r, **kw) for r in RATIOS}


def set_small(small, x, y, name, alpha=OPAQUE):
    """Hand touch helper: sets one texel of a small (derived) picture to a palette colour."""
    if name is None:
        small[y, x] = CLEAR
    else:
        small[y, x] = C(name, alpha)


# --- files ------------------------------------------------------------------------------------

def save_png(path, img):
    """Writes a PNG, creating the folder: indexed (exact palette, alpha in tRNS) when the picture
    has at most 256 colours, as nearly all of ours do, else RGBA. An indexed picture inflates to a
    quarter of the bytes, so the game decodes it several times faster (the ending comic's pages
    load in a few milliseconds instead of tens)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img = np.ascontiguousarray(img)
    h, w = img.shape[:2]
    flat = img.reshape(-1, 4)
    colours, index = np.unique(flat, axis=0, return_inverse=True)
    if len(colours) > 256:
        Image.fromarray(img, "RGBA").save(path, optimize=True)
        return
    # Opaque colours last, so the tRNS chunk (alphas up to the last translucent entry) stays short.
    order = np.lexsort((colours[:, 2], colours[:, 1], colours[:, 0], colours[:, 3] == 255))
    rank = np.empty(len(order), dtype=np.int64)
    rank[order] = np.arange(len(order))
    colours = colours[order]
    indexed = Image.fromarray(rank[index.reshape(-1)].reshape(h, w).astype(np.uint8), "P")
    indexed.putpalette(colours[:, :3].astype(np.uint8).tobytes())
    alphas = colours[:, 3].astype(np.uint8)
    translucent = np.nonzero(alphas < 255)[0]
    if len(translucent):
        indexed.save(path, optimize=False, transparency=alphas[:translucent[-1] + 1].tobytes())
    else:
        indexed.save(path, optimize=False)


def write_json(path, obj):
    """Writes JSON with two-space indents and short number lists kept on one line."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(obj, indent=2)
    text = re.sub(r"\[\s*([-0-9.e]+(?:,\s*[-0-9.e]+)*)\s*\]",
                  lambda m: "[" + ", ".join(s.strip() for s in m.group(1).split(",")) + "]", text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text + "\n")


class Sheet:
    """Named frames packed in rows; writes the PNG and the sprite-sheet JSON of docs/render.md."""

    def __init__(self, pixels_per_unit=16, pivot=(0.5, 0.5)):
        self.ppu = pixels_per_unit
        self.pivot = list(pivot)
        self.rows = []

    def row(self, frames):
        """Adds a row of (name, picture) or (name, picture, pivot) frames."""
        self.rows.append([f if len(f) == 3 else (f[0], f[1], None) for f in frames])

    def layout(self):
        """[(name, x, y, w, h, pivot, picture)] and the sheet's size."""
        out, y, width = [], 0, 0
        for row in self.rows:
            x, h = 0, 0
            for name, img, pivot in row:
                out.append((name, x, y, img.shape[1], img.shape[0], pivot, img))
                x += img.shape[1]
                h = max(h, img.shape[0])
            width = max(width, x)
            y += h
        return out, width, y

    def write(self, png_path, json_path):
        """Writes both files; the JSON names the PNG relative to its own folder."""
        items, w, h = self.layout()
        img = canvas(w, h)
        sprites = {}
        for name, x, y, fw, fh, pivot, pic in items:
            img[y:y + fh, x:x + fw] = pic
            entry = {"rect": [x, y, fw, fh]}
            if pivot is not None and list(pivot) != self.pivot:
                entry["pivot"] = [round(float(v), 4) for v in pivot]
            sprites[name] = entry
        save_png(png_path, img)
        rel = os.path.relpath(png_path, os.path.dirname(json_path)).replace(os.sep, "/")
        write_json(json_path, {"format": 1, "texture": rel, "pixelsPerUnit": self.ppu,
                               "pivot": self.pivot, "sprites": sprites})
        return img
