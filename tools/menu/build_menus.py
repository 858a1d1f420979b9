#!/usr/bin/python3
"""Writes the pause menu and the options screen prefabs, and the level chooser scene.

  content/prefabs/options_menu.json  the options screen (volumes, fullscreen, pixel-perfect
                                     scaling, the controls page), a canvas hidden by default;
  content/prefabs/pause_menu.json    the pause menu canvas (resume, restart, options, start
                                     menu) with the options screen beside it, and the on-screen
                                     pause key of touch devices;
  content/scenes/ChooseLevelScene.json the level chooser: one page per world of
                                     content/data/worlds.json (ten levels a page), turned
                                     with the arrows, left and right at a row's end, or the
                                     page buttons.

Every page has a MenuFocus, so the menus work with the keys and a controller alone (move to walk
the focus and nudge sliders, confirm to click). The layouts are kept here, in one place, rather than in thousands of lines of JSON; the files
are ordinary prefabs a designer may also edit (building again overwrites them).

Run: /usr/bin/python3 tools/menu/build_menus.py [--content DIR]
"""
import argparse
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))

INK = [0.11, 0.125, 0.204, 1]
GOLD = [0.788, 0.541, 0.173, 1]
DIM = [0.03, 0.035, 0.06, 0.62]
ROW = [0.639, 0.675, 0.753, 0.45]

# The art's pictures (content/ui/, drawn at a few canvas units a texel: see tools/art/README.md).
# The pause menu is drawn at 5 units a texel; the options screen's panel, larger to hold the
# controls page, at 7, its blank buttons 6 wide and 4 high (whole units, so every texel stays
# sharp). A button shows the picture of its state (ButtonSprites) rather than a tint.
UI = "ui/"
PAUSE_SCALE = 5
# Texels of the pause panel's height (ui/pause_panel.png): the title and five buttons.
PAUSE_PANEL_HEIGHT = 180
PANEL_SCALE = 7
WIDE_BUTTON = (96 * 6, 24 * 4)

BUTTON_TINTS = {
    "normalColor": [1, 1, 1, 1],
    "highlightedColor": [0.82, 0.9, 1, 1],
    "pressedColor": [0.68, 0.72, 0.8, 1],
}

# Labels name their string in the strings table (content/text/strings.json), so they follow
# the language chosen in the options; a caption the table lacks is shown as written.
with open(os.path.join(CONTENT, "text", "strings.json"), encoding="utf-8") as _f:
    STRING_KEYS = {}
    for _key, _texts in json.load(_f)["strings"].items():
        STRING_KEYS.setdefault(_texts["en"], _key)


def keyed(component):
    """A Text component with the key of its English text, when the table has it."""
    key = STRING_KEYS.get(component["text"])
    if key:
        component["key"] = key
    return component


# The remappable controls, in the page's order: (title, action, direction).
CONTROLS = [
    ("Move left", "Move", "left"),
    ("Move right", "Move", "right"),
    ("Move up", "Move", "up"),
    ("Move down", "Move", "down"),
    ("Jump", "Jump", ""),
    # Scale up goes towards 16x, the finest picture; the selector's 16x end is on the left.
    ("Finer (to 16x)", "ScaleUp", ""),
    ("Coarser (to 1x)", "ScaleDown", ""),
    ("Pause", "Pause", ""),
]


def rect(pos=(0, 0), size=(0, 0), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor),
         "anchorMax": list(anchor_max if anchor_max else anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch():
    return rect(anchor=(0, 0), anchor_max=(1, 1))


def text(name, value, pos, size, font_size, color=INK, alignment="middleCenter"):
    return {"name": name, "components": [
        rect(pos, size),
        keyed({"type": "Text", "text": value, "fontSize": font_size, "alignment": alignment,
               "color": color})]}


def label(value, font_size=38, color=INK):
    return {"name": "Label", "components": [
        stretch(),
        keyed({"type": "Text", "text": value, "fontSize": font_size, "alignment": "middleCenter",
               "color": color})]}


def state_pictures(base, states=("hover", "pressed", "disabled")):
    keys = {"hover": "highlightedSprite", "pressed": "pressedSprite", "disabled": "disabledSprite"}
    return dict({"type": "ButtonSprites"}, **{keys[s]: base + s + ".png" for s in states})


WHITE_TINTS = {k: [1, 1, 1, 1] for k in ("normalColor", "highlightedColor", "pressedColor",
                                         "disabledColor")}


def button(name, caption, pos, on_click, size=WIDE_BUTTON, font_size=34):
    """A blank art button with a text caption."""
    return {"name": name, "components": [
        rect(pos, size),
        {"type": "Image", "sprite": UI + "button_normal.png"},
        dict({"type": "Button", "onClick": on_click}, **WHITE_TINTS),
        state_pictures(UI + "button_")],
        "children": [label(caption, font_size)]}


def art_button(name, art_label, pos, on_click, scale=PAUSE_SCALE):
    """An art button whose picture carries its label (ui/buttons/button_LABEL_STATE.png)."""
    base = UI + "buttons/button_" + art_label + "_"
    return {"name": name, "components": [
        rect(pos, (96 * scale, 24 * scale)),
        {"type": "Image", "sprite": base + "normal.png"},
        dict({"type": "Button", "onClick": on_click}, **WHITE_TINTS),
        state_pictures(base)]}


def call(target, component, operation, argument=None):
    b = {"component": component, "operation": operation}
    if target:
        b["target"] = target  # else the object of the button itself
    if argument is not None:
        b["argument"] = argument
    return b


def dim():
    # Covers the level and takes the pointer, so nothing under the menu can be clicked.
    return {"name": "Dim", "components": [stretch(), {"type": "Image", "color": DIM}]}


def focus_marker():
    # First among its siblings, so it is drawn behind the item it frames.
    return {"name": "Focus", "components": [rect(), {"type": "Image", "color": GOLD,
                                                     "raycastTarget": False}]}


def focus(items):
    return {"type": "MenuFocus", "marker": "./Focus", "items": ["./" + i for i in items]}


def focus_input(page):
    # The move and confirm actions of the page (a hidden page hears nothing).
    return [{"action": "Move", "target": page, "component": "MenuFocus",
             "operation": "OnMoveInput"},
            {"action": "Confirm", "target": page, "component": "MenuFocus",
             "operation": "OnConfirmInput"}]


def slider(name, caption, y, flag):
    # 5 units a texel: a track of 96 x 6 texels, a handle of 7 x 14.
    return {"name": name, "components": [
        rect((110, y), (480, 30)),
        {"type": "Image", "sprite": UI + "slider_track.png"},
        {"type": "Slider", "value": 0.8, "handleRect": "./Handle", "fillRect": "./Fill"},
        {"type": "VolumeSlider", "_slider": ".", flag: True}],
        "children": [
            {"name": "Fill", "components": [
                rect(anchor=(0, 0), anchor_max=(0.8, 1)),
                {"type": "Image", "sprite": UI + "slider_fill.png",
                 "raycastTarget": False}]},
            {"name": "Handle", "components": [
                rect(size=(35, 40), anchor=(0.8, 0), anchor_max=(0.8, 1)),
                {"type": "Image", "sprite": UI + "slider_handle.png"}]},
            text("Caption", caption, (-450, 0), (300, 60), 36, alignment="middleRight")]}


GENERAL_ITEMS = ["Master", "MusicVolume", "EffectsVolume", "Fullscreen", "PixelScaling",
                 "ControlsButton", "GameButton", "Back"]
# The general page's buttons: 3 canvas units a texel high, so five rows fit under the sliders.
GENERAL_BUTTON = (96 * 6, 24 * 3)
GENERAL_ROWS = [-22, -102, -182, -262, -342]


def general_page():
    menu = "/OptionsMenu"
    return {"name": "General", "components": [stretch(), focus(GENERAL_ITEMS)], "children": [
        focus_marker(),
        text("Title", "Options", (0, 330), (900, 100), 66),
        # 98 units apart: the knobs (70 high) keep a clear gap between them.
        slider("Master", "Master", 255, "_toggleMasterVolume"),
        slider("MusicVolume", "Music", 157, "_toggleMusic"),
        slider("EffectsVolume", "Effects", 59, "_toggleEffects"),
        button("Fullscreen", "Fullscreen: Off", (0, GENERAL_ROWS[0]),
               [call(menu, "OptionsMenu", "ToggleFullscreen")], GENERAL_BUTTON, 32),
        button("PixelScaling", "Pixel-perfect scaling: Off", (0, GENERAL_ROWS[1]),
               [call(menu, "OptionsMenu", "ToggleIntegerScaling")], GENERAL_BUTTON, 32),
        button("ControlsButton", "Controls", (0, GENERAL_ROWS[2]),
               [call(menu, "OptionsMenu", "ShowControls")], GENERAL_BUTTON),
        button("GameButton", "Language, timer, assists", (0, GENERAL_ROWS[3]),
               [call(menu, "OptionsMenu", "ShowGame")], GENERAL_BUTTON, 32),
        button("Back", "Back", (0, GENERAL_ROWS[4]), [call(menu, "OptionsMenu", "Back")],
               GENERAL_BUTTON),
    ]}


GAME_ITEMS = ["Language", "Timer", "Speed", "AirJumps", "Invincible", "Back"]


def game_page():
    """Language, the speedrun timer and the assists (GameOptions keeps their captions)."""
    menu = "/OptionsMenu"
    opts = "/OptionsMenu/Panel/Box/Game"
    wide = (96 * 7, 24 * 3)
    return {"name": "Game", "active": False, "components": [
        stretch(),
        {"type": "GameOptions", "languageLabel": "./Language/Label", "timerLabel": "./Timer/Label",
         "speedLabel": "./Speed/Label", "airJumpsLabel": "./AirJumps/Label",
         "invincibleLabel": "./Invincible/Label"},
        focus(GAME_ITEMS)], "children": [
        focus_marker(),
        text("Title", "Options", (0, 330), (900, 80), 56),
        button("Language", "Language: English", (0, 225),
               [call(opts, "GameOptions", "NextLanguage")], wide, 32),
        button("Timer", "Speedrun timer: Off", (0, 140),
               [call(opts, "GameOptions", "ToggleTimer")], wide, 32),
        # The assists stand apart under their own heading, said plainly.
        text("AssistsHeading", "Assists", (0, 72), (900, 60), 40),
        text("Note", "Assists make the game easier. Best times set with them are marked.",
             (0, 2), (1160, 50), 26),
        button("Speed", "Game speed: 100%", (0, -75),
               [call(opts, "GameOptions", "NextSpeed")], wide, 32),
        button("AirJumps", "Extra air jumps: 0", (0, -160),
               [call(opts, "GameOptions", "NextAirJumps")], wide, 32),
        button("Invincible", "Invincibility: Off", (0, -245),
               [call(opts, "GameOptions", "ToggleInvincible")], wide, 32),
        button("Back", "Back", (0, -340), [call(menu, "OptionsMenu", "Back")], GENERAL_BUTTON),
    ]}


def controls_page():
    menu = "/OptionsMenu"
    page = "/OptionsMenu/Panel/Box/Controls"
    rows = []
    top, step = 190, 56
    for i, (title, action, direction) in enumerate(CONTROLS):
        name = "Row" + str(i + 1)
        rows.append({"name": name, "components": [
            rect((0, top - i * step), (1180, 52)),
            {"type": "Image", "color": ROW},
            dict({"type": "Button", "onClick": [call(None, "RemapRow", "Choose")]}, **BUTTON_TINTS),
            {"type": "RemapRow", "action": action, "direction": direction, "title": title,
             "titleKey": STRING_KEYS.get(title, ""), "menu": page, "keysLabel": "./Keys", "buttonsLabel": "./Buttons"}],
            "children": [
                text("Caption", title, (-400, 0), (340, 56), 32, alignment="middleLeft"),
                text("Keys", "-", (20, 0), (460, 56), 30, alignment="middleCenter"),
                text("Buttons", "-", (410, 0), (320, 56), 30, alignment="middleCenter")]})
    row_names = ["Row" + str(i + 1) for i in range(len(CONTROLS))]
    return {"name": "Controls", "active": False, "components": [
        stretch(),
        {"type": "ControlsMenu", "hint": "./Hint", "rows": [page + "/" + r for r in row_names]},
        focus(row_names + ["Reset", "Back"])],
        "children": [
            focus_marker(),
            text("Title", "Controls", (0, 300), (900, 90), 60),
            text("ActionHeading", "Action", (-400, 245), (340, 50), 30, alignment="middleLeft"),
            text("KeysHeading", "Keyboard", (20, 245), (460, 50), 30),
            text("ButtonsHeading", "Controller", (410, 245), (320, 50), 30),
        ] + rows + [
            text("Hint", "", (0, -252), (1160, 60), 28),
            button("Reset", "Reset to defaults", (-300, -320),
                   [call(page, "ControlsMenu", "ResetToDefaults")]),
            button("Back", "Back", (300, -320), [call(menu, "OptionsMenu", "Back")]),
        ]}


def options_menu():
    return {"format": 1,
            "comment": "The options screen, hidden until opened (OptionsMenu.Open). Written by "
                       "tools/menu/build_menus.py.",
            "object": {
                "name": "OptionsMenu",
                "components": [
                    {"type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": 510},
                    {"type": "OptionsMenu", "panel": "./Panel",
                     "generalPage": "./Panel/Box/General", "controlsPage": "./Panel/Box/Controls",
                     "gamePage": "./Panel/Box/Game",
                     "fullscreenLabel": "./Panel/Box/General/Fullscreen/Label",
                     "integerScalingLabel": "./Panel/Box/General/PixelScaling/Label",
                     "masterSlider": "./Panel/Box/General/Master",
                     "musicSlider": "./Panel/Box/General/MusicVolume",
                     "effectsSlider": "./Panel/Box/General/EffectsVolume"},
                    {"type": "PlayerInput", "actions": [
                        {"action": "Back", "component": "OptionsMenu", "operation": "OnBackInput"},
                        {"action": "Pause", "component": "OptionsMenu",
                         "operation": "OnBackInput"}]
                        + focus_input("./Panel/Box/General")
                        + focus_input("./Panel/Box/Controls")
                        + focus_input("./Panel/Box/Game")}],
                "children": [{"name": "Panel", "active": False, "components": [stretch()],
                              "children": [
                                  dim(),
                                  {"name": "Box", "components": [
                                      rect((0, 0), (200 * PANEL_SCALE, 124 * PANEL_SCALE)),
                                      {"type": "Image", "sprite": UI + "panel.png"}],
                                   "children": [general_page(), controls_page(), game_page()]}]}]}}


def pause_menu():
    menu = "/PauseMenu"
    return {"format": 1,
            "comment": "The pause menu of the levels (Pause action: Esc, P, Start) and the "
                       "options screen it opens. Written by tools/menu/build_menus.py.",
            "objects": [
                {"name": "PauseMenu",
                 "components": [
                     {"type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": 500},
                     {"type": "PauseMenu", "panel": "./Panel", "options": "/OptionsMenu",
                      "startScene": "StartScene"},
                     {"type": "PlayerInput", "actions": [
                         {"action": "Pause", "component": "PauseMenu", "operation": "Toggle"},
                         {"action": "Back", "component": "PauseMenu",
                          "operation": "OnBackInput"}] + focus_input("./Panel/Box")}],
                 "children": [
                     # Touch devices have no Esc key: a pause key in the top right corner.
                     {"name": "PauseKey", "components": [
                         rect((-40, -40), (128, 128), anchor=(1, 1), pivot=(1, 1)),
                         {"type": "Image", "sprite": UI + "level_button_normal.png"},
                         {"type": "OnScreenButton", "action": "Pause"},
                         state_pictures(UI + "level_button_", ("pressed",))],
                      "children": [label("II", 48)]},
                     {"name": "Panel", "active": False, "components": [stretch()], "children": [
                         dim(),
                         {"name": "Box", "components": [
                             # The panel's picture carries the title "PAUSED".
                             rect((0, 0), (200 * PAUSE_SCALE, PAUSE_PANEL_HEIGHT * PAUSE_SCALE)),
                             {"type": "Image", "sprite": UI + "pause_panel.png"},
                             focus(["Resume", "Restart", "Options", "StartMenu", "Quit"])],
                          "children": [
                              focus_marker(),
                              art_button("Resume", "resume", (0, 220),
                                         [call(menu, "PauseMenu", "Resume")]),
                              art_button("Restart", "restart", (0, 80),
                                         [call(menu, "PauseMenu", "Restart")]),
                              art_button("Options", "options", (0, -60),
                                         [call(menu, "PauseMenu", "OpenOptions")]),
                              art_button("StartMenu", "menu", (0, -200),
                                         [call(menu, "PauseMenu", "BackToStart")]),
                              art_button("Quit", "quit", (0, -340),
                                         [call(menu, "PauseMenu", "QuitGame")]),
                          ]}]}]},
                {"prefab": "prefabs/options_menu.json"}]}


# ---- the level chooser ---------------------------------------------------------------------

CREAM = [0.957, 0.886, 0.745, 1]
TILE = 128
# Ten tiles a page, five a row.
TILE_COLUMNS = 5
TILE_X = [-460, -230, 0, 230, 460]
TILE_Y = [150, -110]
# The collectible mark sits on the tile's upper right corner, the best time under the tile.
MARK_OFFSET = (60, 60)
TIME_OFFSET = -92


def load_worlds(content):
    path = os.path.join(content, "data", "worlds.json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    if doc.get("format") != 1:
        raise SystemExit(path + ": format must be 1")
    worlds = doc.get("worlds")
    if not isinstance(worlds, list) or not worlds:
        raise SystemExit(path + ": worlds must be a list of worlds")
    seen = set()
    for i, w in enumerate(worlds):
        where = "%s: worlds[%d]" % (path, i)
        for key in ("name", "theme", "levels"):
            if key not in w:
                raise SystemExit(where + ": missing \"" + key + "\"")
        levels = w["levels"]
        if not isinstance(levels, list) or not 1 <= len(levels) <= 2 * TILE_COLUMNS:
            raise SystemExit(where + ".levels: one to ten level numbers")
        for n in levels:
            if not isinstance(n, int) or isinstance(n, bool) or n < 1 or n in seen:
                raise SystemExit(where + ".levels: %r is not a new level number from 1 up" % (n,))
            seen.add(n)
        if not os.path.exists(os.path.join(content, "backgrounds", w["theme"] + "_0.png")):
            raise SystemExit(where + ".theme: no backgrounds/" + w["theme"] + "_0.png")
    return worlds


def image_object(name, sprite, pos, size, hits=False, color=None, active=True):
    img = {"type": "Image", "raycastTarget": hits}
    if sprite:
        img["sprite"] = sprite
    if color:
        img["color"] = color
    o = {"name": name, "components": [rect(pos, size), img]}
    if not active:
        o["active"] = False
    return o


def level_tile(n, pos, page):
    base = UI + "levels/level_%d_" % n
    return {"name": str(n), "active": False, "components": [
        rect(pos, (TILE, TILE)),
        {"type": "Image", "sprite": base + "normal.png"},
        dict({"type": "Button"}, **WHITE_TINTS),
        {"type": "LoadScene", "sceneName": "Level%d" % n},
        {"type": "ButtonSprites", "highlightedSprite": base + "hover.png",
         "pressedSprite": base + "pressed.png"}],
        "children": [
            image_object("EmptyMark", UI + "collectible_mark_empty.png", MARK_OFFSET, (56, 56)),
            text("Time", "", (0, TIME_OFFSET), (220, 44), 28, color=CREAM)]}


def world_page(index, world, chooser):
    page = chooser + "/Pages/World%d" % (index + 1)
    levels = world["levels"]
    places = [(TILE_X[i % TILE_COLUMNS], TILE_Y[i // TILE_COLUMNS]) for i in range(len(levels))]
    tiles = [level_tile(n, pos, page) for n, pos in zip(levels, places)]
    items = ["./Levels/%d" % n for n in levels] + [chooser + "/Previous", chooser + "/Back",
                                                   chooser + "/Next"]
    # The page buttons stand on a row of their own below the tiles: a full row of five slots, so
    # walking down from any tile lands on them.
    while len(items) - 3 < 2 * TILE_COLUMNS:
        items.insert(len(items) - 3, "./Levels/%d" % levels[-1])
    return {"name": "World%d" % (index + 1), "active": False, "components": [
        stretch(),
        {"type": "WorldPage", "number": index + 1, "worldName": world["name"],
         "theme": world["theme"], "title": "./Title", "levels": levels, "summary": "./Summary",
         "times": ["./Levels/%d/Time" % n for n in levels]},
        {"type": "MenuFocus", "marker": "./Focus", "items": items, "columns": TILE_COLUMNS,
         "backItem": chooser + "/Back",
         "onPastLeft": [call(chooser, "WorldPages", "Previous")],
         "onPastRight": [call(chooser, "WorldPages", "Next")]},
        {"type": "PlayerInput", "actions": [
            {"action": "Move", "component": "MenuFocus", "operation": "OnMoveInput"},
            {"action": "Confirm", "component": "MenuFocus", "operation": "OnConfirmInput"},
            {"action": "Back", "component": "MenuFocus", "operation": "OnBackInput"},
            {"action": "Pause", "component": "MenuFocus", "operation": "OnBackInput"},
            {"action": "ScaleUp", "component": "WorldPages", "target": chooser,
             "operation": "Previous"},
            {"action": "ScaleDown", "component": "WorldPages", "target": chooser,
             "operation": "Next"}]}],
        "children": [
            # The world's own look behind its tiles, dimmed so the tiles stand out.
            image_object("Scenery", "backgrounds/%s_0.png" % world["theme"], (0, 30),
                         (1280, 620)),
            image_object("Shade", None, (0, 30), (1280, 620), color=[0.11, 0.125, 0.204, 0.35]),
            text("Title", "World %d: %s" % (index + 1, world["name"]), (0, 290), (1200, 90), 60,
                 color=CREAM),
            focus_marker(),
            {"name": "Locked", "components": [stretch()], "children": [
                image_object(str(n), UI + "level_button_locked.png", pos, (TILE, TILE))
                for n, pos in zip(levels, places)]},
            {"name": "Levels", "components": [stretch()], "children": tiles},
            {"name": "Marks", "components": [stretch()], "children": [
                image_object(str(n), UI + "collectible_mark_taken.png",
                             (pos[0] + MARK_OFFSET[0], pos[1] + MARK_OFFSET[1]), (56, 56),
                             active=False) for n, pos in zip(levels, places)]},
            text("Summary", "", (0, -245), (1200, 50), 32, color=CREAM)]}


def small_button(name, caption, pos, on_click):
    return {"name": name, "components": [
        rect(pos, (TILE, 96)),
        {"type": "Image", "sprite": UI + "level_button_normal.png"},
        dict({"type": "Button", "onClick": on_click}, **WHITE_TINTS),
        {"type": "ButtonSprites", "highlightedSprite": UI + "level_button_hover.png",
         "pressedSprite": UI + "level_button_pressed.png"}],
        "children": [label(caption, 48)]}


def chooser_scene(worlds):
    chooser = "/Interface/ScaleAdaption"
    pages = [world_page(i, w, chooser) for i, w in enumerate(worlds)]
    levels = [n for w in worlds for n in w["levels"]]
    page_of = {n: "%s/Pages/World%d" % (chooser, i + 1) for i, w in enumerate(worlds)
               for n in w["levels"]}
    back = {"name": "Back", "components": [
        rect((0, -400), (384, 96)),
        {"type": "Image", "sprite": UI + "buttons/button_back_normal.png"},
        dict({"type": "Button"}, **WHITE_TINTS),
        {"type": "LoadScene", "sceneName": "StartScene"},
        {"type": "ButtonSprites", "highlightedSprite": UI + "buttons/button_back_hover.png",
         "pressedSprite": UI + "buttons/button_back_pressed.png",
         "disabledSprite": UI + "buttons/button_back_disabled.png"}]}
    return {"format": 1, "name": "ChooseLevelScene",
            "comment": "The level chooser, one page per world of data/worlds.json. Written by "
                       "tools/menu/build_menus.py.",
            "objects": [
                {"name": "Main Camera", "transform": {"position": [0, 0, -10]}, "components": [
                    {"type": "Camera", "orthographicSize": 5.0, "backgroundColor": INK}]},
                {"name": "Music", "components": [{"type": "MusicPlay"}]},
                # Before the interface: the tiles are shown before a page opens and takes its
                # focus.
                {"name": "Chooser", "components": [
                    {"type": "ChooseLevel",
                     "Levels": ["%s/Levels/%d" % (page_of[n], n) for n in levels],
                     "LevelsCollection": ["%s/Marks/%d" % (page_of[n], n) for n in levels]}]},
                {"name": "Interface", "components": [
                    {"type": "Canvas", "matchWidthOrHeight": 1}, {"type": "RectTransform"},
                    {"type": "UISelfAdaption"}],
                 "children": [
                     {"name": "BackGround", "components": [
                         rect((0, 0), (1920, 1080)),
                         {"type": "Image", "sprite": "backgrounds/menu_background.png",
                          "raycastTarget": False},
                         {"type": "BGSelfAdaption", "CanvasRectTransform": "/Interface"}]},
                     {"name": "ScaleAdaption", "components": [
                         stretch(),
                         {"type": "WorldPages", "pages": [chooser + "/Pages/" + p["name"]
                                                          for p in pages],
                          "previousButton": "./Previous", "nextButton": "./Next",
                          "pageLabel": "./PageNumber"}],
                      "children": [
                          text("Heading", "Choose a level", (0, 420), (1400, 100), 72),
                          {"name": "Pages", "components": [stretch()], "children": pages},
                          small_button("Previous", "<", (-560, -400),
                                       [call(chooser, "WorldPages", "Previous")]),
                          back,
                          small_button("Next", ">", (560, -400),
                                       [call(chooser, "WorldPages", "Next")]),
                          text("PageNumber", "", (0, -470), (400, 40), 28, color=CREAM)]}]},
                {"prefab": "prefabs/scene_transition.json"}]}


def write(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2, ensure_ascii=False)
        f.write("\n")
    print("wrote", os.path.relpath(path))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--content", default=CONTENT, help="the content folder")
    args = parser.parse_args()
    prefabs = os.path.join(args.content, "prefabs")
    write(os.path.join(prefabs, "options_menu.json"), options_menu())
    write(os.path.join(prefabs, "pause_menu.json"), pause_menu())
    write(os.path.join(args.content, "scenes", "ChooseLevelScene.json"),
          chooser_scene(load_worlds(args.content)))


if __name__ == "__main__":
    main()
