#!/usr/bin/python3
"""Placeholder sprites of Pix, the player, one sheet per resolution ratio.

Writes content/sprites/player/player{16,8,4,2,1}.png and .json: 13 frames (idle 2, run 4,
rise, fall, land, hit 4), each one tile (r x r texels at ratio r, r pixels per unit), the
feet on the frame's bottom row and the pivot where the collider's centre is. The 16x art is
drawn here; coarser ratios are box-averaged from it, so each ratio reads differently and 1x
is one flat block. The art pass replaces these.

Run: /usr/bin/python3 tools/player_placeholder_sprites.py [content-root]
"""
import json
import os
import sys

from PIL import Image

RATIOS = [16, 8, 4, 2, 1]
# The collider is 0.9 tiles tall and centred on the object: the feet are 0.45 below it.
PIVOT = [0.5, 0.45]

# Palette (RGBA).
CLEAR = (0, 0, 0, 0)
OUTLINE = (28, 32, 52, 255)
BODY = (56, 183, 178, 255)
BODY_DARK = (33, 122, 130, 255)
FACE = (244, 226, 190, 255)
EYE = (28, 32, 52, 255)
CHEEK = (232, 128, 128, 255)
FEET = (64, 58, 90, 255)
HURT = (228, 72, 72, 255)
FLASH = (255, 244, 230, 255)

FRAMES = ["idle0", "idle1", "run0", "run1", "run2", "run3", "rise", "fall", "land",
          "hit0", "hit1", "hit2", "hit3"]


def rect(img, x0, y0, x1, y1, c):
    """Fills the inclusive rectangle; y counts down from the frame's top as in the image."""
    for y in range(max(0, y0), min(16, y1 + 1)):
        for x in range(max(0, x0), min(16, x1 + 1)):
            img.putpixel((x, y), c)


def figure(pose):
    """One 16x16 frame of Pix: a rounded blob with a face, 13 wide and 15 tall."""
    img = Image.new("RGBA", (16, 16), CLEAR)
    lift = {"idle1": 1, "run1": 1, "run3": 1, "rise": 0, "land": -2}.get(pose, 0)
    top = 1 + max(0, lift)  # squash on landing lowers the head
    if pose == "land":
        top = 3
    body, dark = BODY, BODY_DARK
    if pose.startswith("hit"):
        body, dark = (HURT, (160, 40, 52, 255)) if pose in ("hit0", "hit2") else (FLASH, HURT)
    # Head and body: outline, fill, shading on the lower half.
    rect(img, 2, top, 13, 13, OUTLINE)
    rect(img, 1, top + 1, 14, 12, OUTLINE)
    rect(img, 3, top + 1, 12, 12, body)
    rect(img, 2, top + 2, 13, 11, body)
    rect(img, 2, 9, 13, 11, dark)
    rect(img, 3, 12, 12, 12, dark)
    # Face window.
    rect(img, 4, top + 2, 11, top + 5, FACE)
    eye_y = top + 3
    if pose in ("hit1", "hit3"):
        for x, y in ((5, eye_y), (6, eye_y + 1), (9, eye_y + 1), (10, eye_y)):
            img.putpixel((x, y), EYE)  # squeezed eyes
    else:
        look = 1 if pose.startswith("run") or pose in ("rise", "fall") else 0
        rect(img, 5 + look, eye_y, 5 + look, eye_y + 1, EYE)
        rect(img, 9 + look, eye_y, 9 + look, eye_y + 1, EYE)
        img.putpixel((4 + look, eye_y + 2), CHEEK)
        img.putpixel((11, eye_y + 2), CHEEK)
    # Feet, by pose.
    feet = {
        "run0": [(3, 5), (9, 11)], "run1": [(4, 6), (10, 12)],
        "run2": [(5, 7), (8, 10)], "run3": [(2, 4), (11, 13)],
        "rise": [(4, 6), (9, 11)], "fall": [(2, 4), (11, 13)],
    }.get(pose, [(3, 6), (9, 12)])
    foot_y = 14 if pose != "rise" else 13
    for x0, x1 in feet:
        rect(img, x0, foot_y, x1, 15 if pose != "rise" else 14, FEET)
    if pose == "fall":  # arms up
        rect(img, 0, top + 2, 0, top + 4, OUTLINE)
        rect(img, 15, top + 2, 15, top + 4, OUTLINE)
    return img


def downsample(img, ratio):
    """Reduces a 16x16 frame to ratio x ratio texels: a texel is drawn when at least a third of
    its block is covered, in the block's most common colour; the outline only wins a block it
    nearly fills, so coarse looks keep the figure's colours instead of going dark."""
    if ratio == 16:
        return img
    n = 16 // ratio
    out = Image.new("RGBA", (ratio, ratio), CLEAR)
    for ty in range(ratio):
        for tx in range(ratio):
            px = [img.getpixel((tx * n + i, ty * n + j)) for j in range(n) for i in range(n)]
            solid = [p for p in px if p[3] > 0]
            if not solid or (ratio > 1 and len(solid) * 3 < len(px)):
                continue
            inner = [p for p in solid if p != OUTLINE]
            if inner and len(inner) * 4 >= len(solid):
                solid = inner
            out.putpixel((tx, ty), max(set(solid), key=solid.count))
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "content")
    folder = os.path.join(root, "sprites", "player")
    os.makedirs(folder, exist_ok=True)
    art = [figure(name) for name in FRAMES]
    for ratio in RATIOS:
        sheet = Image.new("RGBA", (ratio * len(FRAMES), ratio), CLEAR)
        sprites = {}
        for i, (name, frame) in enumerate(zip(FRAMES, art)):
            sheet.paste(downsample(frame, ratio), (i * ratio, 0))
            sprites[name] = {"rect": [i * ratio, 0, ratio, ratio]}
        png = "player%d.png" % ratio
        sheet.save(os.path.join(folder, png))
        doc = {"format": 1, "texture": png, "pixelsPerUnit": ratio, "pivot": PIVOT,
               "sprites": sprites}
        with open(os.path.join(folder, "player%d.json" % ratio), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
