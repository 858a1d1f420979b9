#!/usr/bin/python3
"""Placeholder pictures, comic pages and sounds of the front end.

Writes, under the content root:
  sprites/frontend/   the logo, menu background, buttons, panel, slider parts, level tile,
                      collectible mark and the wipe's edge;
  sprites/comic/      the moving comic's four panels (sheets of frames that slide and brighten
                      in) and the ending comic's five pages (sheets of frames that fade in);
  animation/comic/    one controller per page, playing its sheet once and holding the last frame;
  sounds/placeholder/ the logo's two clips, the menu and comic tracks, the ratio, lock, hit,
                      circuit, pickup and jump effects, and the four stems of the level music.
Every picture uses the game's palette; the art and audio passes replace these files.

Run: /usr/bin/python3 tools/frontend_placeholders.py [content-root]
"""
import json
import math
import os
import struct
import sys
import wave

from PIL import Image, ImageDraw

# Palette (RGBA), shared with the player's placeholders.
CLEAR = (0, 0, 0, 0)
NIGHT = (28, 32, 52, 255)
DUSK = (64, 58, 90, 255)
TEAL = (56, 183, 178, 255)
TEAL_DARK = (33, 122, 130, 255)
SAND = (244, 226, 190, 255)
ROSE = (232, 128, 128, 255)
RED = (228, 72, 72, 255)
GOLD = (247, 196, 72, 255)
SKY = (120, 170, 230, 255)
LEAF = (104, 176, 86, 255)
WHITE = (255, 244, 230, 255)

SAMPLE_RATE = 22050


def save(img, root, path):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    img.save(full)


def write_json(root, path, data):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def blocks(img, size, colours):
    """A coarse checker of palette blocks: the shattered picture of the premise."""
    d = ImageDraw.Draw(img)
    w, h = img.size
    for y in range(0, h, size):
        for x in range(0, w, size):
            c = colours[((x // size) * 7 + (y // size) * 3) % len(colours)]
            d.rectangle([x, y, x + size - 1, y + size - 1], fill=c)


# ---- interface pictures -------------------------------------------------------------------

def interface(root):
    logo = Image.new("RGBA", (160, 80), CLEAR)
    d = ImageDraw.Draw(logo)
    for i, size in enumerate([16, 8, 4, 2]):
        x0 = 8 + i * 38
        d.rectangle([x0, 16, x0 + 31, 47], fill=DUSK)
        for y in range(16, 48, size):
            for x in range(x0, x0 + 32, size):
                if ((x - x0) // size + (y - 16) // size) % 2 == 0:
                    d.rectangle([x, y, x + size - 1, y + size - 1], fill=TEAL)
    d.rectangle([8, 56, 151, 63], fill=GOLD)
    save(logo, root, "sprites/frontend/logo.png")

    bg = Image.new("RGBA", (160, 90), NIGHT)
    blocks(bg, 10, [NIGHT, NIGHT, DUSK, NIGHT, TEAL_DARK])
    save(bg, root, "sprites/frontend/background.png")

    button = Image.new("RGBA", (48, 12), TEAL)
    d = ImageDraw.Draw(button)
    d.rectangle([0, 0, 47, 11], outline=NIGHT)
    d.line([1, 10, 46, 10], fill=TEAL_DARK)
    save(button, root, "sprites/frontend/button.png")

    panel = Image.new("RGBA", (45, 30), DUSK)
    ImageDraw.Draw(panel).rectangle([0, 0, 44, 29], outline=SAND)
    save(panel, root, "sprites/frontend/panel.png")

    track = Image.new("RGBA", (40, 4), NIGHT)
    save(track, root, "sprites/frontend/slider_track.png")
    fill = Image.new("RGBA", (40, 4), TEAL)
    save(fill, root, "sprites/frontend/slider_fill.png")
    handle = Image.new("RGBA", (6, 10), SAND)
    ImageDraw.Draw(handle).rectangle([0, 0, 5, 9], outline=NIGHT)
    save(handle, root, "sprites/frontend/slider_handle.png")

    tile = Image.new("RGBA", (24, 24), TEAL_DARK)
    d = ImageDraw.Draw(tile)
    d.rectangle([0, 0, 23, 23], outline=SAND)
    d.rectangle([2, 2, 21, 21], outline=TEAL)
    save(tile, root, "sprites/frontend/level_tile.png")

    star = Image.new("RGBA", (9, 9), CLEAR)
    d = ImageDraw.Draw(star)
    d.polygon([(4, 0), (5, 3), (8, 3), (6, 5), (7, 8), (4, 6), (1, 8), (2, 5), (0, 3), (3, 3)],
              fill=GOLD)
    save(star, root, "sprites/frontend/star.png")

    edge = Image.new("RGBA", (8, 64), CLEAR)
    d = ImageDraw.Draw(edge)
    for x, c in enumerate([(255, 244, 230, 60), (255, 244, 230, 140), WHITE, WHITE, GOLD,
                           (247, 196, 72, 140), (247, 196, 72, 60), CLEAR]):
        d.line([x, 0, x, 63], fill=c)
    save(edge, root, "sprites/frontend/wipe_edge.png")


# ---- comics -------------------------------------------------------------------------------

MOVE_FRAMES = 8
FADE_FRAMES = 12
FRAME_RATE = 12


def move_panel(index):
    """One panel of the opening comic: Pix at home, the crack, the fall, the landing."""
    p = Image.new("RGBA", (120, 68), SKY)
    d = ImageDraw.Draw(p)
    if index == 0:  # home in the detailed picture
        d.rectangle([0, 50, 119, 67], fill=LEAF)
        d.rectangle([20, 26, 50, 50], fill=SAND)
        d.polygon([(16, 26), (35, 12), (54, 26)], fill=RED)
    elif index == 1:  # the picture cracks into blocks
        blocks(p, 8, [SKY, SKY, TEAL, DUSK])
        d.line([60, 0, 52, 30, 66, 44, 58, 67], fill=NIGHT, width=2)
    elif index == 2:  # the fall through coarse pixels
        blocks(p, 16, [DUSK, NIGHT, TEAL_DARK])
    else:  # landing in the first level
        d.rectangle([0, 52, 119, 67], fill=TEAL_DARK)
        blocks(p.crop((0, 52, 120, 68)), 4, [TEAL_DARK, TEAL])
    # Pix
    px, py = [(70, 38), (80, 20), (56, 24), (56, 40)][index]
    d.rectangle([px, py, px + 9, py + 11], fill=TEAL)
    d.rectangle([px + 2, py + 2, px + 7, py + 5], fill=SAND)
    d.rectangle([0, 0, 119, 67], outline=NIGHT)
    return p


def end_page(index):
    """One page of the ending: the source, the scales fitting together, the picture whole, home."""
    p = Image.new("RGBA", (160, 90), NIGHT)
    d = ImageDraw.Draw(p)
    sizes = [16, 8, 4, 2, 1]
    size = sizes[index]
    colours = [TEAL, SKY, LEAF, SAND]
    for y in range(10, 80, size):
        for x in range(20, 140, size):
            c = colours[((x // max(size, 2)) + (y // max(size, 2))) % len(colours)]
            d.rectangle([x, y, x + size - 1, y + size - 1], fill=c)
    d.rectangle([74, 56, 85, 69], fill=TEAL_DARK)
    d.rectangle([76, 58, 83, 62], fill=SAND)
    d.rectangle([20, 10, 139, 79], outline=GOLD)
    return p


def sheet(root, base, frames, pivot):
    """Writes frames side by side as one sheet and its JSON; returns the sprite paths."""
    w, h = frames[0].size
    img = Image.new("RGBA", (w * len(frames), h), CLEAR)
    sprites = {}
    for i, f in enumerate(frames):
        img.paste(f, (i * w, 0))
        sprites["f%d" % i] = {"rect": [i * w, 0, w, h]}
    name = os.path.basename(base)
    save(img, root, base + ".png")
    write_json(root, base + ".json", {"format": 1, "texture": name + ".png",
                                      "pixelsPerUnit": 16, "pivot": pivot, "sprites": sprites})
    return ["%s.json#f%d" % (base, i) for i in range(len(frames))]


def controller(root, path, frames):
    write_json(root, path, {
        "format": 1,
        "parameters": [],
        "clips": {"show": {"frameRate": FRAME_RATE, "frames": frames}},
        "states": [{"name": "Show", "clip": "show", "loop": False}],
        "defaultState": "Show",
        "transitions": [],
    })


def comics(root):
    for i in range(4):
        panel = move_panel(i)
        frames = []
        for k in range(MOVE_FRAMES):
            t = (k + 1) / MOVE_FRAMES
            f = Image.new("RGBA", (128, 72), CLEAR)
            shifted = panel.copy()
            shifted.putalpha(Image.new("L", panel.size, int(255 * min(1.0, 0.25 + t))))
            # Slides in from the right by whole pixels and settles.
            f.paste(shifted, (int(round((1 - t) * 8)) + 4, 2), shifted)
            frames.append(f)
        paths = sheet(root, "sprites/comic/move_page%d" % (i + 1), frames, [0.5, 0.5])
        controller(root, "animation/comic/move_page%d.controller.json" % (i + 1), paths)
    for i in range(5):
        page = end_page(i)
        frames = []
        for k in range(FADE_FRAMES):
            f = page.copy()
            alpha = Image.new("L", page.size, int(round(255 * (k + 1) / FADE_FRAMES)))
            f.putalpha(alpha)
            frames.append(f)
        paths = sheet(root, "sprites/comic/end_page%d" % (i + 1), frames, [0.5, 0.5])
        controller(root, "animation/comic/end_page%d.controller.json" % (i + 1), paths)


# ---- sounds -------------------------------------------------------------------------------

def write_wav(root, path, samples):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with wave.open(full, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


def tone(notes, note_seconds, volume=0.4, shape="square"):
    """Notes as frequencies in Hz (0 rests), each with a short fade at both ends."""
    out = []
    n = int(note_seconds * SAMPLE_RATE)
    for f in notes:
        for i in range(n):
            env = min(1.0, i / 200.0, (n - i) / 400.0)
            if f <= 0:
                out.append(0.0)
                continue
            phase = (i * f / SAMPLE_RATE) % 1.0
            v = (1.0 if phase < 0.5 else -1.0) if shape == "square" else math.sin(2 * math.pi * phase)
            out.append(v * env * volume)
    return out


def noise(seconds, volume=0.4):
    out, x = [], 12345
    n = int(seconds * SAMPLE_RATE)
    for i in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(((x >> 8) / float(1 << 22) - 1.0) * volume * (1 - i / n))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


C4, D4, E4, F4, G4, A4, B4 = 261.63, 293.66, 329.63, 349.23, 392.00, 440.00, 493.88
C5, E5, G5 = 523.25, 659.25, 783.99
C2, G2, A2, F2 = 65.41, 98.00, 110.00, 87.31


def sounds(root):
    write_wav(root, "sounds/placeholder/logo_enter.wav", tone([C5, E5, G5], 0.12, 0.3, "sine"))
    write_wav(root, "sounds/placeholder/logo_exit.wav", tone([G5, E5, C5], 0.12, 0.3, "sine"))
    menu = [C4, E4, G4, E4, F4, A4, C5, A4, G4, E4, D4, B4 * 0.5, C4, 0, G4, 0]
    write_wav(root, "sounds/placeholder/menu.wav", tone(menu, 0.25, 0.18, "sine"))
    comic = [A4, 0, E4, 0, F4, 0, C4, 0, D4, 0, A4 * 0.5, 0, E4, 0, 0, 0]
    write_wav(root, "sounds/placeholder/comic.wav", tone(comic, 0.25, 0.18, "sine"))
    write_wav(root, "sounds/placeholder/ratio_up.wav", tone([E5, G5], 0.07, 0.25))
    write_wav(root, "sounds/placeholder/ratio_down.wav", tone([G5, E5], 0.07, 0.25))
    write_wav(root, "sounds/placeholder/lock.wav", mix(noise(0.06, 0.5), tone([0, C5, E5, G5, C5 * 2], 0.05, 0.15, "sine")))
    write_wav(root, "sounds/placeholder/hit.wav", noise(0.18, 0.6))
    write_wav(root, "sounds/placeholder/circuit.wav", tone([110 + 20 * i for i in range(12)], 0.04, 0.2))
    write_wav(root, "sounds/placeholder/pickup.wav", tone([C5, E5, G5, C5 * 2], 0.06, 0.25))
    write_wav(root, "sounds/placeholder/jump.wav", tone([A4, C5], 0.04, 0.2))
    # The level loop: four stems of the same length, so they stay in step.
    beat = 0.25
    bass = [C2, C2, G2, G2, A2, A2, F2, F2] * 2
    write_wav(root, "sounds/placeholder/stems/x2.wav", mix(tone(bass, beat, 0.3, "sine"), tone([C2 * 0.5, 0] * 8, beat, 0.2, "sine")))
    kick = []
    for k in range(16):
        kick += noise(0.03, 0.3 if k % 2 == 0 else 0.15) + [0.0] * int((beat - 0.03) * SAMPLE_RATE)
    write_wav(root, "sounds/placeholder/stems/x4.wav", kick)
    chords = [C4, C4, G4 * 0.5, G4 * 0.5, A4 * 0.5, A4 * 0.5, F4 * 0.5, F4 * 0.5] * 2
    write_wav(root, "sounds/placeholder/stems/x8.wav", mix(tone(chords, beat, 0.08), tone([c * 1.5 for c in chords], beat, 0.06)))
    lead = [E5, G5, C5, 0, D4 * 2, E5, G5, 0, E5, C5, A4, 0, G4, A4, C5, 0]
    write_wav(root, "sounds/placeholder/stems/x16.wav", tone(lead, beat, 0.12, "sine"))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    interface(root)
    comics(root)
    sounds(root)


if __name__ == "__main__":
    main()
