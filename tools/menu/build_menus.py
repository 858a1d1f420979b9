#!/usr/bin/python3
"""Writes the pause menu and the options screen prefabs.

  content/prefabs/options_menu.json  the options screen (volumes, fullscreen, pixel-perfect
                                     scaling, the controls page), a canvas hidden by default;
  content/prefabs/pause_menu.json    the pause menu canvas (resume, restart, options, start
                                     menu) with the options screen beside it, and the on-screen
                                     pause key of touch devices.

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

CREAM = [0.957, 0.886, 0.745, 1]
INK = [0.11, 0.125, 0.204, 1]
DIM = [0.03, 0.035, 0.06, 0.62]
ROW = [0.11, 0.125, 0.204, 0.55]

BUTTON_TINTS = {
    "normalColor": [1, 1, 1, 1],
    "highlightedColor": [0.82, 0.9, 1, 1],
    "pressedColor": [0.68, 0.72, 0.8, 1],
}

# The remappable controls, in the page's order: (title, action, direction).
CONTROLS = [
    ("Move left", "Move", "left"),
    ("Move right", "Move", "right"),
    ("Move up", "Move", "up"),
    ("Move down", "Move", "down"),
    ("Jump", "Jump", ""),
    ("Bigger pixels", "ScaleUp", ""),
    ("Smaller pixels", "ScaleDown", ""),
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


def text(name, value, pos, size, font_size, color=CREAM, alignment="middleCenter"):
    return {"name": name, "components": [
        rect(pos, size),
        {"type": "Text", "text": value, "fontSize": font_size, "alignment": alignment,
         "color": color}]}


def label(value, font_size=38, color=INK):
    return {"name": "Label", "components": [
        stretch(),
        {"type": "Text", "text": value, "fontSize": font_size, "alignment": "middleCenter",
         "color": color}]}


def button(name, caption, pos, on_click, size=(520, 88), font_size=38):
    return {"name": name, "components": [
        rect(pos, size),
        {"type": "Image", "sprite": "sprites/frontend/button.png"},
        dict({"type": "Button", "onClick": on_click}, **BUTTON_TINTS)],
        "children": [label(caption, font_size)]}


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
    return {"name": "Focus", "components": [rect(), {"type": "Image", "color": CREAM,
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
    return {"name": name, "components": [
        rect((110, y), (560, 28)),
        {"type": "Image", "sprite": "sprites/frontend/slider_track.png"},
        {"type": "Slider", "value": 0.8, "handleRect": "./Handle", "fillRect": "./Fill"},
        {"type": "VolumeSlider", "_slider": ".", flag: True}],
        "children": [
            {"name": "Fill", "components": [
                rect(anchor=(0, 0), anchor_max=(0.8, 1)),
                {"type": "Image", "sprite": "sprites/frontend/slider_fill.png",
                 "raycastTarget": False}]},
            {"name": "Handle", "components": [
                rect(size=(28, 60), anchor=(0.8, 0), anchor_max=(0.8, 1)),
                {"type": "Image", "sprite": "sprites/frontend/slider_handle.png"}]},
            text("Caption", caption, (-450, 0), (300, 60), 36, alignment="middleRight")]}


GENERAL_ITEMS = ["Master", "MusicVolume", "EffectsVolume", "Fullscreen", "PixelScaling",
                 "ControlsButton", "Back"]


def general_page():
    menu = "/OptionsMenu"
    return {"name": "General", "components": [stretch(), focus(GENERAL_ITEMS)], "children": [
        focus_marker(),
        text("Title", "Options", (0, 380), (900, 100), 66),
        slider("Master", "Master", 250, "_toggleMasterVolume"),
        slider("MusicVolume", "Music", 160, "_toggleMusic"),
        slider("EffectsVolume", "Effects", 70, "_toggleEffects"),
        button("Fullscreen", "Fullscreen: Off", (0, -45),
               [call(menu, "OptionsMenu", "ToggleFullscreen")], size=(640, 88), font_size=36),
        button("PixelScaling", "Pixel-perfect scaling: Off", (0, -150),
               [call(menu, "OptionsMenu", "ToggleIntegerScaling")], size=(640, 88), font_size=36),
        button("ControlsButton", "Controls", (0, -255),
               [call(menu, "OptionsMenu", "ShowControls")], size=(640, 88)),
        button("Back", "Back", (0, -370), [call(menu, "OptionsMenu", "Back")], size=(640, 88)),
    ]}


def controls_page():
    menu = "/OptionsMenu"
    page = "/OptionsMenu/Panel/Box/Controls"
    rows = []
    top, step = 245, 64
    for i, (title, action, direction) in enumerate(CONTROLS):
        name = "Row" + str(i + 1)
        rows.append({"name": name, "components": [
            rect((0, top - i * step), (1180, 56)),
            {"type": "Image", "color": ROW},
            dict({"type": "Button", "onClick": [call(None, "RemapRow", "Choose")]}, **BUTTON_TINTS),
            {"type": "RemapRow", "action": action, "direction": direction, "title": title,
             "menu": page, "keysLabel": "./Keys", "buttonsLabel": "./Buttons"}],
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
            text("Title", "Controls", (0, 390), (900, 90), 60),
            text("ActionHeading", "Action", (-400, 312), (340, 50), 30, alignment="middleLeft"),
            text("KeysHeading", "Keyboard", (20, 312), (460, 50), 30),
            text("ButtonsHeading", "Controller", (410, 312), (320, 50), 30),
        ] + rows + [
            text("Hint", "", (0, -280), (1160, 60), 28),
            button("Reset", "Reset to defaults", (-300, -375),
                   [call(page, "ControlsMenu", "ResetToDefaults")], size=(520, 88), font_size=34),
            button("Back", "Back", (300, -375), [call(menu, "OptionsMenu", "Back")],
                   size=(520, 88)),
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
                        + focus_input("./Panel/Box/Controls")}],
                "children": [{"name": "Panel", "active": False, "components": [stretch()],
                              "children": [
                                  dim(),
                                  {"name": "Box", "components": [
                                      rect((0, 0), (1300, 940)),
                                      {"type": "Image", "sprite": "sprites/frontend/panel.png"}],
                                   "children": [general_page(), controls_page()]}]}]}}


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
                         rect((-40, -40), (110, 110), anchor=(1, 1), pivot=(1, 1)),
                         {"type": "Image", "sprite": "sprites/frontend/button.png"},
                         {"type": "OnScreenButton", "action": "Pause"}],
                      "children": [label("II", 48)]},
                     {"name": "Panel", "active": False, "components": [stretch()], "children": [
                         dim(),
                         {"name": "Box", "components": [
                             rect((0, 0), (760, 700)),
                             {"type": "Image", "sprite": "sprites/frontend/panel.png"},
                             focus(["Resume", "Restart", "Options", "StartMenu"])],
                          "children": [
                              focus_marker(),
                              text("Title", "Paused", (0, 240), (700, 110), 80),
                              button("Resume", "Resume", (0, 105),
                                     [call(menu, "PauseMenu", "Resume")]),
                              button("Restart", "Restart level", (0, -5),
                                     [call(menu, "PauseMenu", "Restart")]),
                              button("Options", "Options", (0, -115),
                                     [call(menu, "PauseMenu", "OpenOptions")]),
                              button("StartMenu", "Back to start menu", (0, -225),
                                     [call(menu, "PauseMenu", "BackToStart")]),
                          ]}]}]},
                {"prefab": "prefabs/options_menu.json"}]}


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


if __name__ == "__main__":
    main()
