"""The people of the town: one skeleton of rigid bones, the body built on it from an outfit, and the
animation clips as key poses (Euler degrees per bone, the hips' place where it moves)."""
import math

from .shapes import Part

# name, parent, place relative to the parent (metres; the figure faces +z, x is its right)
SKELETON = [
    ("Hips", None, (0.0, 0.95, 0.0)),
    ("Spine", 0, (0.0, 0.07, 0.0)),
    ("Head", 1, (0.0, 0.43, 0.0)),
    ("ArmL", 1, (-0.23, 0.38, 0.0)),
    ("ForearmL", 3, (-0.02, -0.25, 0.0)),
    ("ArmR", 1, (0.23, 0.38, 0.0)),
    ("ForearmR", 5, (0.02, -0.25, 0.0)),
    ("LegL", 0, (-0.09, -0.07, 0.0)),
    ("ShinL", 7, (0.0, -0.40, 0.0)),
    ("LegR", 0, (0.09, -0.07, 0.0)),
    ("ShinR", 9, (0.0, -0.40, 0.0)),
]
BONE = {name: i for i, (name, _, _) in enumerate(SKELETON)}
REST_HIPS = SKELETON[0][2]

SKIN = {"light": "#f2c9a0", "tan": "#d9a066", "brown": "#9c6840"}


def body(o):
    """The parts of a figure in an outfit `o` (a dict: skin, hair, hairStyle, top, sleeves, bottom, legs,
    shoes, and optional skirt, tie, bow, apron, cap, cheeks)."""
    skin = SKIN[o.get("skin", "light")]
    top, bottom = o["top"], o["bottom"]
    sleeve = o.get("sleeves", "short")
    legs = o.get("legs", "long")
    parts = [
        # hips and torso
        Part("box", (0, 0.92, 0), (0.34, 0.16, 0.21), bottom, bone=BONE["Hips"]),
        Part("box", (0, 1.21, 0), (0.34, 0.42, 0.21), top, bone=BONE["Spine"], top=(1.15, 1.05)),
        Part("box", (0, 1.455, 0), (0.11, 0.08, 0.11), skin, bone=BONE["Head"]),
        # head: a big one, so the face reads on a phone
        Part("box", (0, 1.67, 0), (0.36, 0.36, 0.33), skin, bone=BONE["Head"]),
        Part("box", (-0.185, 1.66, 0), (0.03, 0.09, 0.07), skin, bone=BONE["Head"]),
        Part("box", (0.185, 1.66, 0), (0.03, 0.09, 0.07), skin, bone=BONE["Head"]),
        Part("box", (0, 1.635, 0.175), (0.045, 0.06, 0.04), o.get("nose", skin), bone=BONE["Head"]),
        Part("box", (0, 1.575, 0.168), (0.1, 0.025, 0.01), "#b3403a", bone=BONE["Head"]),
    ]
    for side in (-1, 1):
        x = side * 0.078
        parts += [
            Part("box", (x, 1.69, 0.168), (0.095, 0.095, 0.01), "#ffffff", bone=BONE["Head"]),
            Part("box", (x + side * 0.005, 1.683, 0.174), (0.055, 0.07, 0.01), o.get("eyes", "#2b1d14"),
                 bone=BONE["Head"]),
            Part("box", (x + side * 0.02, 1.7, 0.18), (0.018, 0.018, 0.004), "#ffffff", bone=BONE["Head"]),  # a glint
            Part("box", (x, 1.763, 0.17), (0.1, 0.028, 0.012), o["hair"], bone=BONE["Head"]),
        ]
        if o.get("cheeks"):
            parts.append(Part("box", (side * 0.12, 1.615, 0.167), (0.05, 0.03, 0.01), "#f29a9a", bone=BONE["Head"]))
    parts += hair(o)
    # arms and hands (a thumb each, towards the front)
    for side, arm, fore in ((-1, "ArmL", "ForearmL"), (1, "ArmR", "ForearmR")):
        x = side * 0.25
        parts.append(Part("box", (x, 1.28, 0), (0.1, 0.26, 0.11), top, bone=BONE[arm]))
        parts.append(Part("box", (x, 1.04, 0), (0.09, 0.22, 0.1), top if sleeve == "long" else skin, bone=BONE[fore]))
        parts.append(Part("box", (x, 0.87, 0.0), (0.1, 0.13, 0.085), skin, bone=BONE[fore]))
        parts.append(Part("box", (x - side * 0.045, 0.895, 0.035), (0.035, 0.07, 0.04), skin, bone=BONE[fore]))
    # legs and shoes
    for side, leg, shin in ((-1, "LegL", "ShinL"), (1, "LegR", "ShinR")):
        x = side * 0.09
        parts.append(Part("box", (x, 0.68, 0), (0.14, 0.4, 0.15), bottom if legs != "bare" else skin, bone=BONE[leg]))
        parts.append(Part("box", (x, 0.27, 0), (0.12, 0.42, 0.13), bottom if legs == "long" else skin, bone=BONE[shin]))
        parts.append(Part("box", (x, 0.04, 0.035), (0.13, 0.08, 0.25), o.get("shoes", "#333333"), bone=BONE[shin]))
    if "skirt" in o:
        parts.append(Part("box", (0, 0.83, 0), (0.36, 0.3, 0.24), o["skirt"], bone=BONE["Hips"], top=(0.85, 0.8)))
    if "tie" in o:
        parts.append(Part("box", (0, 1.28, 0.112), (0.055, 0.24, 0.012), o["tie"], bone=BONE["Spine"]))
    if "bow" in o:
        parts.append(Part("box", (0, 1.385, 0.114), (0.15, 0.055, 0.012), o["bow"], bone=BONE["Spine"]))
    if "apron" in o:
        parts.append(Part("box", (0, 1.05, 0.118), (0.3, 0.55, 0.012), o["apron"], bone=BONE["Spine"]))
    if "collar" in o:
        parts.append(Part("box", (0, 1.4, 0.1), (0.22, 0.04, 0.03), o["collar"], bone=BONE["Spine"]))
    if "stripe" in o:
        parts.append(Part("box", (0, 1.2, 0), (0.355, 0.06, 0.225), o["stripe"], bone=BONE["Spine"]))
    return parts


def hair(o):
    c, style, h = o["hair"], o.get("hairStyle", "short"), BONE["Head"]
    if style == "towel":  # a towel wound over the hair, in the shower
        return [Part("box", (0, 1.86, -0.01), (0.38, 0.1, 0.36), c, bone=h),
                Part("ball", (0, 1.93, -0.02), (0.3, 0.16, 0.3), c, bone=h)]
    parts = [Part("box", (0, 1.865, -0.01), (0.38, 0.07, 0.36), c, bone=h),
             Part("box", (0, 1.79, 0.165), (0.37, 0.06, 0.03), c, bone=h),
             Part("box", (0, 1.7, -0.175), (0.38, 0.3, 0.04), c, bone=h)]
    if style in ("short", "spiky"):
        parts += [Part("box", (s * 0.19, 1.76, -0.03), (0.02, 0.16, 0.28), c, bone=h) for s in (-1, 1)]
        if style == "spiky":
            parts += [Part("prism", (x, 1.93, 0.0), (0.1, 0.1, 0.1), c, bone=h, sides=4, top=0.0) for x in (-0.1, 0.0, 0.1)]
    if style in ("long", "ponytail", "bob"):
        drop = {"long": 0.48, "ponytail": 0.3, "bob": 0.3}[style]
        parts += [Part("box", (s * 0.195, 1.84 - drop / 2, 0.02), (0.03, drop, 0.3), c, bone=h) for s in (-1, 1)]
        parts.append(Part("box", (0, 1.84 - drop / 2, -0.19), (0.4, drop, 0.05), c, bone=h))
        if style == "ponytail":
            parts.append(Part("box", (0, 1.62, -0.24), (0.1, 0.3, 0.08), c, bone=h))
    if "bowInHair" in o:
        parts.append(Part("box", (0.12, 1.9, 0.05), (0.12, 0.06, 0.05), o["bowInHair"], bone=h))
    if "cap" in o:
        parts += [Part("box", (0, 1.9, 0), (0.4, 0.08, 0.37), o["cap"], bone=h),
                  Part("box", (0, 1.87, 0.25), (0.36, 0.02, 0.16), o["cap"], bone=h)]
    return parts


# --- clips -----------------------------------------------------------------------------------------
# A pose names the bones it turns (Euler degrees: x bends forward when negative for arms and legs,
# z lifts an arm sideways) and "Hips.t" for the hips' place. Bones not named stay at rest.

STAND = {"ArmL": (0, 0, -6), "ArmR": (0, 0, 6)}
SIT = {"Hips.t": (0, 0.57, 0), "LegL": (-90, 0, 3), "LegR": (-90, 0, -3), "ShinL": (90, 0, 0), "ShinR": (90, 0, 0)}
HOLD_R = {"ArmR": (-35, 0, 4), "ForearmR": (-55, 0, 0)}


def merge(*poses):
    out = {}
    for p in poses:
        out.update(p)
    return out


def stride(phase, legs, arms, bob, lean=0.0, fore=-15.0):
    s = math.sin(2 * math.pi * phase)
    lift = lambda p: max(0.0, math.sin(2 * math.pi * p))  # the knee bends as the leg swings through
    return {
        "Hips.t": (0, REST_HIPS[1] + bob * abs(math.cos(2 * math.pi * phase)) - bob, 0),
        "Spine": (lean, 4 * s, 0),
        "LegL": (-legs * s, 0, 0), "LegR": (legs * s, 0, 0),
        "ShinL": (legs * 1.4 * lift(phase + 0.5) + 5, 0, 0), "ShinR": (legs * 1.4 * lift(phase) + 5, 0, 0),
        "ArmL": (arms * s, 0, -6), "ArmR": (-arms * s, 0, 6),
        "ForearmL": (fore, 0, 0), "ForearmR": (fore, 0, 0),
    }


def cycle(length, count, pose_at):
    return [(length * i / count, pose_at(i / count)) for i in range(count + 1)]


def wave(t, period=1.0):
    return math.sin(2 * math.pi * t / period)


LYING = {"Hips": (-90, 0, 0), "Hips.t": (0, 0.6, 0), "ArmL": (0, 0, -8), "ArmR": (0, 0, 8)}

CLIPS = [
    ("idle", True, cycle(2.4, 4, lambda p: merge(STAND, {
        "Spine": (1.5 * wave(p), 0, 0), "Head": (-2 * wave(p), 4 * wave(p, 0.5), 0),
        "ArmL": (0, 0, -6 - 2 * wave(p)), "ArmR": (0, 0, 6 + 2 * wave(p))}))),
    ("walk", True, cycle(0.9, 8, lambda p: stride(p, 26, 22, 0.03))),
    ("run", True, cycle(0.6, 8, lambda p: stride(p, 42, 40, 0.06, lean=12, fore=-80))),
    ("asleep", True, cycle(4.0, 2, lambda p: merge(LYING, {"Spine": (2 * math.sin(math.pi * p), 0, 0),
                                                          "Head": (6, 0, 10)}))),
    ("wake", False, [
        (0.0, merge(LYING, {"Head": (6, 0, 10)})),
        (0.5, merge(LYING, {"Head": (-5, 0, 0), "ArmL": (0, 0, -30), "ArmR": (0, 0, 30)})),
        (1.4, {"Hips": (-10, 0, 0), "Hips.t": (0, 0.68, 0), "LegL": (-80, 0, 0), "LegR": (-80, 0, 0),
               "ArmL": (-160, 0, -20), "ArmR": (-160, 0, 20), "Head": (-10, 0, 0)}),  # a stretch
        (2.1, {"Hips": (0, -90, 0), "Hips.t": (-0.6, 0.72, 0), "LegL": (-90, 0, 0), "LegR": (-90, 0, 0),
               "ShinL": (90, 0, 0), "ShinR": (90, 0, 0), "ArmL": (0, 0, -10), "ArmR": (0, 0, 10)}),
        (2.9, {"Hips": (0, -90, 0), "Hips.t": (-1.3, 0.95, 0), "ArmL": (0, 0, -6), "ArmR": (0, 0, 6)}),
    ]),
    ("sit", True, cycle(2.0, 2, lambda p: merge(SIT, {
        "ArmL": (-15, 0, -4), "ArmR": (-15, 0, 4), "ForearmL": (-55, 0, 0), "ForearmR": (-55, 0, 0),
        "Head": (3 * math.sin(math.pi * p), 0, 0)}))),
    ("eat", True, [(t, merge(SIT, {"ArmL": (-20, 0, -4), "ForearmL": (-70, 0, 0)}, arm)) for t, arm in [
        (0.0, {"ArmR": (-20, 0, 4), "ForearmR": (-70, 0, 0), "Head": (8, 0, 0)}),
        (0.5, {"ArmR": (-40, 0, -20), "ForearmR": (-125, 0, 0), "Head": (0, 0, 0)}),
        (0.8, {"ArmR": (-40, 0, -20), "ForearmR": (-125, 0, 0), "Head": (4, 0, 0)}),
        (1.3, {"ArmR": (-20, 0, 4), "ForearmR": (-70, 0, 0), "Head": (8, 0, 0)}),
        (1.6, {"ArmR": (-20, 0, 4), "ForearmR": (-70, 0, 0), "Head": (8, 0, 0)})]]),
    ("dance", True, cycle(1.0, 4, lambda p: {
        "Hips.t": (0.05 * wave(p), 0.93 + 0.03 * abs(wave(p, 0.5)), 0), "Hips": (0, 18 * wave(p), 0),
        "Spine": (0, 0, 6 * wave(p)), "Head": (0, -10 * wave(p), 8 * wave(p)),
        "ArmL": (0, 0, -95 - 55 * wave(p)), "ArmR": (0, 0, 95 - 55 * wave(p)),
        "ForearmL": (0, 0, -30), "ForearmR": (0, 0, 30),
        "LegL": (-12 - 10 * wave(p), 0, 0), "ShinL": (20 + 10 * wave(p), 0, 0),
        "LegR": (-12 + 10 * wave(p), 0, 0), "ShinR": (20 - 10 * wave(p), 0, 0)})),
    ("swim", True, cycle(1.2, 4, lambda p: {
        "Hips": (80, 0, 8 * wave(p)), "Hips.t": (0, 0.22, 0), "Head": (-40, 25 * wave(p), 0),
        "ArmL": (-180 + 360 * p, 0, -10), "ArmR": (360 * p, 0, 10),
        "LegL": (15 * wave(p, 0.5), 0, 0), "LegR": (-15 * wave(p, 0.5), 0, 0)})),
    ("talk", True, cycle(2.0, 4, lambda p: merge(STAND, {
        "ArmR": (-35 - 12 * wave(p), 0, 12 + 10 * wave(p, 0.5)), "ForearmR": (-70 - 15 * wave(p), 0, 0),
        "Head": (5 * wave(p, 0.5), 8 * wave(p), 0), "Spine": (2 * wave(p), 0, 0)}))),
    ("drive", True, cycle(2.0, 4, lambda p: merge(SIT, {
        "ArmL": (-60, 0, -4 + 6 * wave(p)), "ArmR": (-60, 0, 4 + 6 * wave(p)),
        "ForearmL": (-25, 0, 0), "ForearmR": (-25, 0, 0), "Head": (0, 6 * wave(p), 0)}))),
    ("carry", True, cycle(0.9, 8, lambda p: merge(stride(p, 26, 22, 0.03), HOLD_R))),
    ("carryIdle", True, cycle(2.4, 2, lambda p: merge(STAND, HOLD_R, {"Head": (4 + 2 * math.sin(math.pi * p), 0, 0)}))),
    # Eating on the way: the hand stays at the snack (a prop held where HOLD_R puts it) and the head
    # dips to it for a bite, then comes up chewing.
    ("munch", True, cycle(0.9, 8, lambda p: merge(stride(p, 22, 18, 0.03), HOLD_R, {
        "Spine": (6 + 8 * max(0.0, wave(p)), 0, 0), "Head": (14 + 16 * max(0.0, wave(p)), 0, 0)}))),
    ("munchIdle", True, cycle(1.2, 4, lambda p: merge(STAND, HOLD_R, {
        "Spine": (6 + 10 * max(0.0, wave(p)), 0, 0), "Head": (14 + 20 * max(0.0, wave(p)), 0, 4 * wave(p, 0.3))}))),
    ("turn", False, [(0.8 * i / 6, {
        "Hips": (0, 360 * i / 6, 0), "Hips.t": (0, 0.95 + 0.08 * math.sin(math.pi * i / 6), 0),
        "ArmL": (0, 0, -6 - 50 * math.sin(math.pi * i / 6)), "ArmR": (0, 0, 6 + 50 * math.sin(math.pi * i / 6))})
        for i in range(7)]),
    ("cower", True, cycle(1.0, 4, lambda p: {
        "Spine": (14, 0, 2 * wave(p, 0.25)), "Head": (22, 0, 0),
        "ArmL": (-35, 0, 12), "ArmR": (-35, 0, -12), "ForearmL": (-95, 0, 0), "ForearmR": (-95, 0, 0),
        "LegL": (-5, 0, 0), "LegR": (-5, 0, 0), "ShinL": (8, 0, 0), "ShinR": (8, 0, 0)})),
    ("taunt", True, cycle(1.2, 4, lambda p: {
        "Spine": (8 + 4 * wave(p), 0, 0), "Head": (-5 + 6 * wave(p, 0.6), 0, 0),
        "ArmR": (-80 - 10 * wave(p, 0.6), 0, 0), "ForearmR": (-10, 0, 0),
        "ArmL": (0, 0, -40), "ForearmL": (-100, 0, 0)})),
    ("cook", True, cycle(1.2, 4, lambda p: merge(STAND, {
        "Spine": (6, 10 * wave(p), 0), "Hips": (0, 0, 3 * wave(p)),
        "ArmR": (-55 + 10 * wave(p), 25 * wave(p), -10), "ForearmR": (-45, 0, 20 * math.cos(2 * math.pi * p)),
        "ArmL": (-40, 0, 6), "ForearmL": (-50 - 15 * wave(p, 0.6), 0, 0), "Head": (18, 15 * wave(p), 0)}))),
    ("write", True, cycle(1.6, 4, lambda p: merge(SIT, {
        "ArmR": (-25, 0, -8), "ForearmR": (-62, 10 * wave(p), 0), "ArmL": (-25, 0, 6), "ForearmL": (-65, 0, 0),
        "Head": (20, 5 * wave(p, 0.8), 0), "Spine": (10, 0, 0)}))),
    ("wave", True, cycle(1.0, 4, lambda p: merge(STAND, {
        "ArmR": (-20, 0, 150), "ForearmR": (0, 0, 25 * wave(p)), "Head": (0, -8, 4),
        "Spine": (0, 0, -3 + 2 * wave(p))}))),
    ("shower", True, cycle(1.4, 4, lambda p: merge(STAND, {
        "ArmL": (-150, 0, -30 + 10 * wave(p)), "ArmR": (-150, 0, 30 - 10 * wave(p)),
        "ForearmL": (-60, 0, 0), "ForearmR": (-60, 0, 0), "Head": (-15, 10 * wave(p), 0)}))),
]
