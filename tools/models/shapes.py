"""Flat-shaded low-poly solids as lists of four-cornered faces: box, tapered box, prism (cylinder or
cone with n sides), ball, roof. Each part is placed by its centre, turned by Euler degrees, coloured and
tied to one bone."""
import math

from .gltf import quat_from_euler, rotate


def colour(text, alpha=1.0):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4)) + (int(round(alpha * 255)),)


def _normal(corners):
    # Newell's method: right for a face whose corners repeat
    n = [0.0, 0.0, 0.0]
    for i, a in enumerate(corners):
        b = corners[(i + 1) % len(corners)]
        n[0] += (a[1] - b[1]) * (a[2] + b[2])
        n[1] += (a[2] - b[2]) * (a[0] + b[0])
        n[2] += (a[0] - b[0]) * (a[1] + b[1])
    length = math.sqrt(sum(x * x for x in n)) or 1.0
    return tuple(x / length for x in n)


def _faces_box(size, top=(1.0, 1.0)):
    sx, sy, sz = (s / 2 for s in size)
    tx, tz = sx * top[0], sz * top[1]
    b = [(-sx, -sy, -sz), (sx, -sy, -sz), (sx, -sy, sz), (-sx, -sy, sz)]
    t = [(-tx, sy, -tz), (tx, sy, -tz), (tx, sy, tz), (-tx, sy, tz)]
    return [
        [b[0], b[1], b[2], b[3]],          # bottom
        [t[3], t[2], t[1], t[0]],          # top
        [b[3], b[2], t[2], t[3]],          # front (+z)
        [b[1], b[0], t[0], t[1]],          # back
        [b[2], b[1], t[1], t[2]],          # right (+x)
        [b[0], b[3], t[3], t[0]],          # left
    ]


def _faces_prism(size, sides, top=1.0):
    rx, hy, rz = size[0] / 2, size[1] / 2, size[2] / 2
    ring = [(math.sin(2 * math.pi * (i + 0.5) / sides), math.cos(2 * math.pi * (i + 0.5) / sides)) for i in range(sides)]
    faces = []
    for i in range(sides):
        (s0, c0), (s1, c1) = ring[i], ring[(i + 1) % sides]
        b0, b1 = (rx * s0, -hy, rz * c0), (rx * s1, -hy, rz * c1)
        t0, t1 = (rx * s0 * top, hy, rz * c0 * top), (rx * s1 * top, hy, rz * c1 * top)
        faces.append([b0, b1, t1, t0] if top > 0 else [b0, b1, t1, t1])
        faces.append([(0, -hy, 0), b1, b0, b0])
        if top > 0:
            faces.append([(0, hy, 0), t0, t1, t1])
    return faces


def _faces_ball(size, sides=8, rings=4):
    rx, ry, rz = (s / 2 for s in size)

    def at(r, i):
        lat = math.pi / 2 - math.pi * r / rings
        lon = 2 * math.pi * i / sides
        return (rx * math.cos(lat) * math.sin(lon), ry * math.sin(lat), rz * math.cos(lat) * math.cos(lon))

    faces = []
    for r in range(rings):
        for i in range(sides):
            a, b, c, d = at(r, i), at(r, i + 1), at(r + 1, i + 1), at(r + 1, i)
            if r == 0:
                faces.append([a, d, c, c])
            elif r == rings - 1:
                faces.append([a, d, b, b])
            else:
                faces.append([a, d, c, b])
    return faces


def _faces_roof(size):
    sx, sy, sz = (s / 2 for s in size)
    a, b, c, d = (-sx, -sy, -sz), (sx, -sy, -sz), (sx, -sy, sz), (-sx, -sy, sz)
    ra, rb = (-sx, sy, 0.0), (sx, sy, 0.0)
    return [[a, b, c, d], [d, c, rb, ra], [b, a, ra, rb], [c, b, rb, rb], [a, d, ra, ra]]


def solid(kind, size, **extra):
    if kind == "box":
        return _faces_box(size, extra.get("top", (1.0, 1.0)))
    if kind == "prism":
        return _faces_prism(size, extra.get("sides", 8), extra.get("top", 1.0))
    if kind == "ball":
        return _faces_ball(size, extra.get("sides", 8), extra.get("rings", 4))
    if kind == "roof":
        return _faces_roof(size)
    raise ValueError(f"unknown solid {kind}")


class Part:
    """One solid: kind, centre, size, colour (#rrggbb), turn (Euler degrees), bone, glass (see-through)."""

    def __init__(self, kind, at, size, paint, turn=(0, 0, 0), bone=0, alpha=1.0, **extra):
        self.kind, self.at, self.size, self.paint = kind, at, size, paint
        self.turn, self.bone, self.alpha, self.extra = turn, bone, alpha, extra

    def vertices(self):
        q = quat_from_euler(self.turn)
        rgba = colour(self.paint, self.alpha)
        out = []
        for face in solid(self.kind, self.size, **self.extra):
            corners = [tuple(p + o for p, o in zip(rotate(q, c), self.at)) for c in face]
            n = _normal(corners)
            for c in corners:
                out.append((tuple(round(x, 5) for x in c), tuple(round(x, 5) for x in n), rgba, self.bone))
        return out
