"""The props and places of the town, each a list of parts standing on its own origin (ground at y 0,
front towards +z)."""
from .shapes import Part

WOOD, DARK_WOOD, WHITE, STEEL, GLASS = "#b07a4a", "#7a4f2e", "#f4f4f0", "#9aa0a8", "#bfe6ff"


def bed():
    # 2.2 wide, 3.2 long, the head board at +z
    return [
        Part("box", (0, 0.2, 0), (2.2, 0.3, 3.2), DARK_WOOD),
        Part("box", (0, 0.45, 0), (2.05, 0.2, 3.05), WHITE),                       # mattress
        Part("box", (0, 0.65, -0.45), (2.15, 0.16, 2.2), "#4f7fd9"),              # blanket, over a sleeper's legs
        Part("box", (0, 0.735, 0.52), (2.16, 0.02, 0.25), "#ffffff"),             # its turned-down edge
        Part("box", (0, 0.64, 1.12), (1.3, 0.16, 0.55), "#ffffff"),               # pillow
        Part("box", (0, 0.65, 1.6), (2.2, 1.0, 0.12), DARK_WOOD),                 # head board
        Part("box", (0, 0.35, -1.6), (2.2, 0.5, 0.1), DARK_WOOD),
    ] + [Part("box", (x, 0.05, z), (0.12, 0.1, 0.12), DARK_WOOD) for x in (-1.0, 1.0) for z in (-1.5, 1.5)]


def shower():
    # a tray 1.8 square; walls behind (-x, -z), glass on the open sides (+x, +z); the head on a pole
    parts = [
        Part("box", (0, 0.05, 0), (1.8, 0.1, 1.8), WHITE),
        Part("box", (0, 0.102, 0), (1.6, 0.01, 1.6), "#d8eef8"),
        Part("box", (-0.87, 1.2, 0), (0.06, 2.4, 1.8), "#9fd3e6"),               # tiles
        Part("box", (0, 1.2, -0.87), (1.8, 2.4, 0.06), "#9fd3e6"),
        Part("box", (-0.8, 1.2, -0.8), (0.05, 2.3, 0.05), STEEL),
        Part("box", (-0.45, 2.25, -0.8), (0.7, 0.04, 0.04), STEEL),
        Part("prism", (-0.12, 2.2, -0.8), (0.28, 0.06, 0.28), STEEL, sides=8),
        Part("box", (-0.5, 1.1, -0.82), (0.18, 0.1, 0.06), STEEL),
    ]
    for x, z, sx, sz in ((0.88, 0, 0.03, 1.8), (0, 0.88, 1.8, 0.03)):
        parts.append(Part("box", (x, 1.1, z), (sx, 2.0, sz), GLASS, alpha=0.35))
    parts += [Part("box", (0.88, 1.1, z), (0.05, 2.0, 0.05), STEEL) for z in (-0.88, 0.88)]
    parts += [Part("box", (x, 2.12, z), (sx, 0.05, sz), STEEL) for x, z, sx, sz in ((0.88, 0, 0.05, 1.8), (0, 0.88, 1.8, 0.05))]
    return parts


def dining_table():
    # 2.4 by 1.4, 0.8 high, a cloth runner and a bowl
    return [Part("box", (0, 0.76, 0), (2.4, 0.08, 1.4), WOOD),
            Part("box", (0, 0.805, 0), (2.0, 0.01, 0.5), "#e05555"),
            Part("prism", (0.6, 0.85, 0), (0.3, 0.1, 0.3), WHITE, sides=8, top=1.3)] + [
        Part("box", (x, 0.36, z), (0.1, 0.72, 0.1), DARK_WOOD) for x in (-1.1, 1.1) for z in (-0.6, 0.6)]


def chair(paint=WOOD):
    # seat 0.45 high, back at -z
    return [Part("box", (0, 0.43, 0), (0.5, 0.06, 0.5), paint),
            Part("box", (0, 0.75, -0.23), (0.5, 0.6, 0.05), paint)] + [
        Part("box", (x, 0.2, z), (0.05, 0.4, 0.05), DARK_WOOD) for x in (-0.22, 0.22) for z in (-0.22, 0.22)]


def wardrobe():
    # 2.4 wide, 2.2 high, 0.8 deep, doors at +z
    return [Part("box", (0, 1.1, 0), (2.4, 2.2, 0.8), "#8c5a35"),
            Part("box", (-0.6, 1.15, 0.41), (1.12, 1.95, 0.02), "#a86f44"),
            Part("box", (0.6, 1.15, 0.41), (1.12, 1.95, 0.02), "#a86f44"),
            Part("box", (0, 1.15, 0.41), (0.9, 1.6, 0.022), "#cfe8f2"),  # a mirror
            Part("box", (-0.1, 1.1, 0.44), (0.04, 0.25, 0.04), "#e0c060"),
            Part("box", (0.1, 1.1, 0.44), (0.04, 0.25, 0.04), "#e0c060"),
            Part("box", (0, 2.25, 0), (2.5, 0.1, 0.9), "#7a4f2e")]


def kitchen():
    # a 6 m counter along -x..+x, 0.9 high, fronts at +z, stove, sink and wall cupboards
    parts = [Part("box", (0, 0.45, 0), (6.0, 0.9, 0.8), WHITE),
             Part("box", (0, 0.92, 0), (6.1, 0.05, 0.85), "#5b5b60")]
    parts += [Part("box", (x, 0.45, 0.405), (0.9, 0.75, 0.02), "#7fb8d8") for x in (-2.5, -1.5, -0.5, 1.5, 2.5)]
    parts += [Part("box", (x, 0.75, 0.43), (0.3, 0.04, 0.04), STEEL) for x in (-2.5, -1.5, -0.5, 1.5, 2.5)]
    parts += [Part("box", (0.5, 0.955, 0), (1.0, 0.02, 0.6), "#202024")]                # stove
    parts += [Part("prism", (0.5 + dx, 0.97, dz), (0.22, 0.01, 0.22), "#b03020", sides=8) for dx in (-0.25, 0.25) for dz in (-0.15, 0.15)]
    parts += [Part("box", (-1.8, 0.95, 0), (0.7, 0.02, 0.5), STEEL),                    # sink
              Part("box", (-1.8, 1.1, -0.3), (0.05, 0.3, 0.05), STEEL),
              Part("box", (0, 1.9, -0.2), (6.0, 0.7, 0.4), "#7fb8d8")]                   # cupboards
    return parts


def kitchen_things():
    # what the kitchen scene brings out, around a counter at z 0: the pot, the board and vegetables
    return [Part("prism", (0.5, 1.1, 0.0), (0.4, 0.3, 0.4), "#8a8f99", sides=8),
            Part("prism", (0.5, 1.25, 0.0), (0.42, 0.02, 0.42), "#5f646d", sides=8),
            Part("box", (-1.1, 0.955, 0.05), (0.6, 0.03, 0.4), "#d9a560"),
            Part("ball", (-1.2, 1.0, 0.05), (0.12, 0.1, 0.12), "#e04030"),
            Part("ball", (-1.0, 1.0, 0.08), (0.1, 0.1, 0.1), "#f0a020"),
            Part("box", (-0.95, 0.99, -0.05), (0.2, 0.04, 0.06), "#50b030")]


def fridge():
    return [Part("box", (0, 1.0, 0), (0.8, 2.0, 0.8), "#e8f0f6"),
            Part("box", (0, 1.35, 0.41), (0.76, 1.2, 0.02), "#f6fbff"),
            Part("box", (0.3, 1.3, 0.43), (0.04, 0.4, 0.04), STEEL),
            Part("box", (0.3, 0.45, 0.43), (0.04, 0.2, 0.04), STEEL)]


def school_desk():
    # a desk 1.2 wide, 0.7 deep, 0.7 high (front towards +z: the pupil sits at -z facing +z), with its chair
    return [Part("box", (0, 0.68, 0), (1.2, 0.05, 0.7), "#d9b38c"),
            Part("box", (0, 0.45, 0.3), (1.1, 0.4, 0.04), "#6d7f99"),
            Part("box", (-0.2, 0.715, 0.05), (0.3, 0.02, 0.22), WHITE),       # a book
            Part("box", (0.15, 0.71, 0.0), (0.02, 0.02, 0.16), "#e04040")] + [
        Part("box", (x, 0.33, z), (0.05, 0.66, 0.05), "#6d7f99") for x in (-0.55, 0.55) for z in (-0.3, 0.3)]


def blackboard():
    return [Part("box", (0, 0, 0), (4.2, 1.4, 0.06), "#7a4f2e"),
            Part("box", (0, 0, 0.035), (4.0, 1.2, 0.02), "#1f4d3a"),
            Part("box", (-1.0, 0.2, 0.05), (1.2, 0.04, 0.01), "#f0f0f0"),
            Part("box", (-0.8, 0.0, 0.05), (1.6, 0.04, 0.01), "#f0f0f0"),
            Part("box", (0.9, 0.15, 0.05), (0.5, 0.5, 0.01), "#f0e060", turn=(0, 0, 45)),
            Part("box", (0, -0.66, 0.08), (4.0, 0.04, 0.1), "#7a4f2e")]


def teacher_desk():
    return [Part("box", (0, 0.4, 0), (1.6, 0.8, 0.8), "#a0683c"),
            Part("box", (0, 0.82, 0), (1.7, 0.04, 0.9), "#c08850"),
            Part("prism", (0.5, 0.9, 0), (0.14, 0.12, 0.14), "#e04040", sides=8)]


def bus():
    # 10 long (+z the front), 2.5 wide, windows down both sides, wheels, lights and a door
    yellow, black = "#ffc81a", "#202020"
    parts = [Part("box", (0, 1.55, 0), (2.5, 2.3, 10.0), yellow),
             Part("box", (0, 2.75, 0), (2.3, 0.12, 9.6), "#f0b000"),
             Part("box", (0, 0.55, 0), (2.56, 0.3, 10.1), black),
             Part("box", (0, 1.15, 0), (2.56, 0.12, 10.05), black),
             Part("box", (0, 2.05, 5.01), (2.2, 0.9, 0.02), "#4a6a88"),              # windscreen
             Part("box", (0, 1.3, -5.01), (2.0, 0.6, 0.02), "#4a6a88")]
    for z in (-3.6, -2.2, -0.8, 0.6, 2.0):
        for side in (-1, 1):
            parts.append(Part("box", (side * 1.26, 2.05, z), (0.02, 0.75, 1.15), "#4a6a88"))
    parts.append(Part("box", (1.26, 1.5, 3.8), (0.03, 2.0, 1.0), "#3a5470"))           # door
    for z in (-3.3, 3.3):
        for side in (-1, 1):
            parts.append(Part("prism", (side * 1.15, 0.5, z), (1.0, 0.35, 1.0), "#1a1a1a", turn=(0, 0, 90), sides=10))
            parts.append(Part("prism", (side * 1.33, 0.5, z), (0.5, 0.02, 0.5), "#c0c0c0", turn=(0, 0, 90), sides=8))
    parts += [Part("box", (x, 0.9, 5.03), (0.35, 0.2, 0.04), "#fff4c0") for x in (-0.85, 0.85)]
    parts += [Part("box", (x, 0.9, -5.03), (0.3, 0.2, 0.04), "#d02020") for x in (-0.9, 0.9)]
    parts.append(Part("box", (0, 2.45, 5.02), (1.4, 0.25, 0.02), "#202020"))         # the sign board
    return parts


def car():
    # a red open-top car, 2 wide, 4.2 long (+z the front): the driver shows from the chase camera
    red, seat = "#d9262b", "#f0e6d0"
    parts = [Part("box", (0, 0.6, 0), (2.0, 0.6, 4.2), red, top=(0.98, 0.97)),
             Part("box", (0, 0.905, -0.3), (1.7, 0.01, 1.9), "#3a3a40"),                 # the inside
             Part("box", (0, 0.98, 1.35), (1.9, 0.16, 1.4), red),                        # the bonnet's hump
             Part("box", (0, 0.98, -1.7), (1.9, 0.16, 0.7), red),                        # the boot
             Part("box", (0, 1.25, 0.66), (1.7, 0.4, 0.03), "#8fb4d0", turn=(-30, 0, 0), alpha=0.45),
             Part("box", (0, 1.45, 0.55), (1.72, 0.05, 0.06), "#303030", turn=(-30, 0, 0)),
             Part("prism", (-0.42, 1.05, 0.45), (0.32, 0.04, 0.32), "#202020", turn=(-60, 0, 0), sides=10),
             Part("box", (0, 0.4, 2.1), (2.0, 0.2, 0.1), "#303030"),
             Part("box", (0, 0.4, -2.1), (2.0, 0.2, 0.1), "#303030")]
    for x in (-0.42, 0.42):  # two seats
        parts += [Part("box", (x, 0.98, -0.2), (0.55, 0.14, 0.55), seat),
                  Part("box", (x, 1.2, -0.5), (0.55, 0.5, 0.12), seat, turn=(-12, 0, 0))]
    for side in (-1, 1):
        parts.append(Part("box", (side * 0.97, 1.0, -0.3), (0.06, 0.1, 1.9), red))       # the doors' tops
        for z in (-1.35, 1.35):
            parts.append(Part("prism", (side * 0.9, 0.35, z), (0.7, 0.3, 0.7), "#1a1a1a", turn=(0, 0, 90), sides=10))
            parts.append(Part("prism", (side * 1.05, 0.35, z), (0.35, 0.02, 0.35), "#d0d0d0", turn=(0, 0, 90), sides=8))
    parts += [Part("box", (x, 0.7, 2.11), (0.4, 0.15, 0.02), "#fff8d0") for x in (-0.65, 0.65)]
    parts += [Part("box", (x, 0.7, -2.11), (0.4, 0.15, 0.02), "#ff3030") for x in (-0.65, 0.65)]
    return parts


def dance_floor():
    # 6 by 6 of bright tiles
    paints = ["#ff4fa8", "#4fd0ff", "#ffe14f", "#9b5bff", "#5bff8c"]
    return [Part("box", (x - 2.5, 0.02, z - 2.5), (0.96, 0.04, 0.96), paints[(x * 3 + z * 2) % 5])
            for x in range(6) for z in range(6)]


def dj_booth():
    return [Part("box", (0, 0.55, 0), (1.2, 1.1, 3.0), "#23233a"),
            Part("box", (-0.61, 0.55, 0), (0.02, 0.2, 2.8), "#ff4fa8"),
            Part("prism", (0, 1.12, -0.6), (0.5, 0.04, 0.5), "#101010", sides=10),
            Part("prism", (0, 1.12, 0.6), (0.5, 0.04, 0.5), "#101010", sides=10),
            Part("box", (0.3, 1.6, 1.3), (0.5, 1.0, 0.5), "#151515"),                     # speakers
            Part("prism", (-0.0, 1.7, 1.3), (0.3, 0.02, 0.3), "#4fd0ff", turn=(0, 0, 90), sides=8)]


def bar_counter():
    # a counter 4 long with stools and bottles
    parts = [Part("box", (0, 0.55, 0), (4.0, 1.1, 0.7), "#5a2d6e"),
             Part("box", (0, 1.12, 0), (4.1, 0.05, 0.8), "#d0a060"),
             Part("box", (0, 0.3, 0.36), (4.0, 0.06, 0.02), "#ff4fa8")]
    parts += [Part("prism", (x, 1.28, -0.15), (0.1, 0.28, 0.1), paint, sides=6, top=0.6)
              for x, paint in ((-1.5, "#40c060"), (-1.3, "#c04040"), (-1.1, "#4060c0"), (1.2, "#e0c040"))]
    for x in (-1.4, -0.45, 0.5, 1.45):
        parts += [Part("prism", (x, 0.72, 0.75), (0.4, 0.06, 0.4), "#e04080", sides=8),
                  Part("box", (x, 0.36, 0.75), (0.06, 0.7, 0.06), STEEL)]
    return parts


def disco_ball():
    return [Part("ball", (0, 0, 0), (0.6, 0.6, 0.6), "#d8d8ee", sides=10, rings=6),
            Part("box", (0, 0.5, 0), (0.02, 0.4, 0.02), STEEL)]


def pool():
    # 10 by 8 with a tiled rim, water just under it, a ladder at +x
    parts = [Part("box", (0, 0.08, 0), (10.0, 0.16, 8.0), "#3a8fd0"),
             Part("box", (0, 0.28, 0), (9.4, 0.02, 7.4), "#5ec8ff", alpha=0.7)]             # water
    parts += [Part("box", (0, 0.3, z), (10.0, 0.1, 0.3), "#f0f0e8") for z in (-3.85, 3.85)]
    parts += [Part("box", (x, 0.3, 0), (0.3, 0.1, 7.4), "#f0f0e8") for x in (-4.85, 4.85)]
    parts += [Part("box", (4.55, 0.65, z), (0.04, 0.9, 0.04), STEEL) for z in (-0.3, 0.3)]
    parts += [Part("prism", (-2.0, 0.33, 1.0), (0.8, 0.08, 0.8), "#ff6060", sides=10, top=1.0),   # a float ring
              Part("ball", (1.5, 0.35, -1.5), (0.4, 0.4, 0.4), "#ffd040")]                       # a ball
    return parts


def lounger():
    return [Part("box", (0, 0.3, 0.2), (0.8, 0.08, 1.5), WHITE),
            Part("box", (0, 0.55, -0.75), (0.8, 0.08, 0.7), WHITE, turn=(-40, 0, 0)),
            Part("box", (0, 0.15, 0), (0.7, 0.3, 0.1), STEEL)]


def tree(crown="#3f9a45", trunk="#8a5a30"):
    return [Part("prism", (0, 0.9, 0), (0.35, 1.8, 0.35), trunk, sides=6, top=0.7),
            Part("ball", (0, 2.6, 0), (2.4, 1.9, 2.4), crown, sides=7, rings=4),
            Part("ball", (0.5, 3.3, 0.2), (1.4, 1.2, 1.4), "#56b85a", sides=6, rings=3)]


def pine():
    return [Part("prism", (0, 0.6, 0), (0.3, 1.2, 0.3), "#7a4a25", sides=6),
            Part("prism", (0, 1.8, 0), (2.2, 1.6, 2.2), "#2f7f4a", sides=7, top=0.0),
            Part("prism", (0, 2.7, 0), (1.6, 1.4, 1.6), "#389455", sides=7, top=0.0)]


def lamp():
    return [Part("prism", (0, 2.0, 0), (0.14, 4.0, 0.14), "#3a3a40", sides=6),
            Part("box", (0, 3.95, 0.35), (0.08, 0.08, 0.8), "#3a3a40"),
            Part("box", (0, 3.85, 0.7), (0.35, 0.15, 0.5), "#3a3a40"),
            Part("box", (0, 3.77, 0.7), (0.3, 0.02, 0.42), "#fff2b0")]


def house(wall="#f2dcc0", roof="#c0503a"):
    # 6 wide, 5 deep, door and windows at +z
    parts = [Part("box", (0, 1.5, 0), (6.0, 3.0, 5.0), wall),
             Part("roof", (0, 3.8, 0), (6.6, 1.6, 5.6), roof, turn=(0, 90, 0)),
             Part("box", (0, 0.95, 2.51), (1.0, 1.9, 0.04), "#7a4f2e")]
    parts += [Part("box", (x, 1.7, 2.51), (1.0, 0.9, 0.04), "#8fc0e0") for x in (-1.9, 1.9)]
    parts += [Part("box", (x, 1.7, 2.53), (1.1, 0.08, 0.04), WHITE) for x in (-1.9, 1.9)]
    parts.append(Part("box", (1.8, 4.0, -1.0), (0.5, 1.2, 0.5), "#8a4030"))               # chimney
    return parts


def road():
    # a 40 m piece of road, 8 wide, with its dashed middle line and kerbs; scenes set them end to end
    parts = [Part("box", (0, 0.01, 0), (8.0, 0.02, 40.0), "#4a4a50")]
    parts += [Part("box", (0, 0.025, z), (0.2, 0.01, 2.0), "#f2f2f2") for z in range(-18, 20, 5)]
    parts += [Part("box", (x, 0.06, 0), (0.3, 0.12, 40.0), "#c8c8c0") for x in (-4.1, 4.1)]
    return parts


def bus_stop():
    return [Part("box", (0, 2.3, 0), (2.2, 0.1, 1.5), "#3a7fd0"),
            Part("box", (0, 1.2, -0.7), (2.2, 2.2, 0.05), GLASS, alpha=0.4)] + [
        Part("box", (x, 1.15, z), (0.08, 2.3, 0.08), STEEL) for x in (-1.05, 1.05) for z in (-0.7, 0.7)] + [
        Part("box", (0, 0.45, -0.45), (1.8, 0.06, 0.4), WOOD)]


def sofa():
    # 1 deep, 0.8 high, 2.6 long along z, the back at +x
    return [Part("box", (0, 0.25, 0), (1.0, 0.5, 2.6), "#3a7f99"),
            Part("box", (0.4, 0.6, 0), (0.2, 0.6, 2.6), "#336f87"),
            Part("box", (0, 0.55, 1.2), (1.0, 0.3, 0.2), "#336f87"),
            Part("box", (0, 0.55, -1.2), (1.0, 0.3, 0.2), "#336f87"),
            Part("box", (-0.05, 0.56, 0.6), (0.8, 0.12, 1.1), "#4a93b0"),
            Part("box", (-0.05, 0.56, -0.6), (0.8, 0.12, 1.1), "#4a93b0")]


def fountain():
    return [Part("prism", (0, 0.3, 0), (2.6, 0.6, 2.6), "#b8b8c0", sides=10),
            Part("prism", (0, 0.58, 0), (2.3, 0.04, 2.3), "#5ec8ff", sides=10, alpha=0.8),
            Part("prism", (0, 0.9, 0), (0.3, 1.0, 0.3), "#b8b8c0", sides=8),
            Part("prism", (0, 1.4, 0), (1.0, 0.12, 1.0), "#b8b8c0", sides=10),
            Part("ball", (0, 1.6, 0), (0.5, 0.4, 0.5), "#8fd8ff", alpha=0.7)]


def bench():
    return [Part("box", (0, 0.45, 0), (0.5, 0.06, 1.6), WOOD),
            Part("box", (-0.22, 0.75, 0), (0.06, 0.4, 1.6), WOOD)] + [
        Part("box", (0, 0.22, z), (0.45, 0.44, 0.06), "#404040") for z in (-0.7, 0.7)]


PROPS = {
    "bed": bed, "shower": shower, "dining_table": dining_table, "chair": chair, "wardrobe": wardrobe,
    "kitchen": kitchen, "kitchen_things": kitchen_things, "fridge": fridge, "school_desk": school_desk,
    "blackboard": blackboard, "teacher_desk": teacher_desk, "bus": bus, "car": car,
    "dance_floor": dance_floor, "dj_booth": dj_booth, "bar": bar_counter, "disco_ball": disco_ball,
    "pool": pool, "lounger": lounger, "tree": tree, "pine": pine, "lamp": lamp, "house": house,
    "house_blue": lambda: house("#cfe0f0", "#40608a"), "road": road, "bus_stop": bus_stop, "sofa": sofa,
    "fountain": fountain, "bench": bench,
}
