"""Writes a glTF 2.0 binary (.glb) of one mesh from coloured, flat-shaded parts, optionally skinned to a
skeleton of rigid bones and carrying animation clips. Everything is packed in a fixed order, so the same
description always gives the same bytes."""
import json
import math
import struct

FLOAT, UBYTE, USHORT = 5126, 5121, 5123
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def quat_from_euler(deg):
    """Degrees about x, y, z applied z first, then x, then y (yaw outermost), as (x, y, z, w)."""
    x, y, z = (math.radians(a) / 2 for a in deg)
    qx = (math.sin(x), 0.0, 0.0, math.cos(x))
    qy = (0.0, math.sin(y), 0.0, math.cos(y))
    qz = (0.0, 0.0, math.sin(z), math.cos(z))
    return quat_mul(quat_mul(qy, qx), qz)


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def rotate(q, v):
    x, y, z, w = q
    vx, vy, vz = v
    # v + 2w (q x v) + 2 q x (q x v)
    cx, cy, cz = y * vz - z * vy, z * vx - x * vz, x * vy - y * vx
    ccx, ccy, ccz = y * cz - z * cy, z * cx - x * cz, x * cy - y * cx
    return (vx + 2 * (w * cx + ccx), vy + 2 * (w * cy + ccy), vz + 2 * (w * cz + ccz))


class Packer:
    """The binary chunk and the buffer views and accessors that describe it."""

    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []
        self.shared = None  # the index of the view that add(..., shared=True) extends

    def add(self, fmt, values, component, kind, count, target=None, normalized=False, minmax=False,
            shared=False):
        """shared: into one view with the other shared accessors that directly precede it (the clips'
        keys: a view each would be most of the JSON that a reader skips through)."""
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        self.data += struct.pack("<" + fmt * len(values), *values) if len(fmt) == 1 else b"".join(
            struct.pack("<" + fmt, *v) for v in values)
        acc = {"componentType": component, "count": count, "type": kind}
        if shared and self.shared is not None:
            view = self.views[self.shared]
            acc["byteOffset"] = start - view["byteOffset"]
            view["byteLength"] = len(self.data) - view["byteOffset"]
        else:
            view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.data) - start}
            if target:
                view["target"] = target
            self.views.append(view)
        acc["bufferView"] = self.shared if shared and self.shared is not None else len(self.views) - 1
        self.shared = acc["bufferView"] if shared else None
        if normalized:
            acc["normalized"] = True
        if minmax:
            width = {"VEC3": 3}[kind]
            cols = [[v[i] for v in values] for i in range(width)]
            acc["min"] = [round32(min(c)) for c in cols]
            acc["max"] = [round32(max(c)) for c in cols]
        self.accessors.append(acc)
        return len(self.accessors) - 1


def round32(f):
    return struct.unpack("<f", struct.pack("<f", f))[0]


def primitive(packer, verts, skinned, material):
    """verts: list of (position, normal, rgba 0..255, joint)."""
    positions = [v[0] for v in verts]
    attributes = {
        "POSITION": packer.add("3f", positions, FLOAT, "VEC3", len(verts), ARRAY_BUFFER, minmax=True),
        "NORMAL": packer.add("3f", [v[1] for v in verts], FLOAT, "VEC3", len(verts), ARRAY_BUFFER),
        "COLOR_0": packer.add("4B", [v[2] for v in verts], UBYTE, "VEC4", len(verts), ARRAY_BUFFER,
                              normalized=True),
    }
    if skinned:
        attributes["JOINTS_0"] = packer.add("4B", [(v[3], 0, 0, 0) for v in verts], UBYTE, "VEC4", len(verts),
                                            ARRAY_BUFFER)
        attributes["WEIGHTS_0"] = packer.add("4B", [(255, 0, 0, 0) for v in verts], UBYTE, "VEC4", len(verts),
                                             ARRAY_BUFFER, normalized=True)
    indices = []
    for i in range(0, len(verts), 4):  # every face is a quad or a triangle padded to four corners
        indices += [i, i + 1, i + 2, i, i + 2, i + 3]
    return {"attributes": attributes,
            "indices": packer.add("H", indices, USHORT, "SCALAR", len(indices), ELEMENT_ARRAY_BUFFER),
            "material": material}


def write_glb(path, name, opaque, glass, skeleton=None, clips=None):
    """opaque, glass: vertex lists. skeleton: list of (name, parent index or None, rest translation).
    clips: list of (name, [(joint index, path, times, values)])."""
    packer = Packer()
    skinned = skeleton is not None
    prims = []
    if opaque:
        prims.append(primitive(packer, opaque, skinned, 0))
    if glass:
        prims.append(primitive(packer, glass, skinned, 1))
    nodes = [{"name": name, "children": [1]}, {"name": name + "Mesh", "mesh": 0}]
    doc = {
        "asset": {"version": "2.0", "generator": "Student Day model generator"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": nodes,
        "meshes": [{"name": name, "primitives": prims}],
        "materials": [
            {"name": "Paint", "pbrMetallicRoughness": {"metallicFactor": 0.0, "roughnessFactor": 0.9}},
            {"name": "Glass", "alphaMode": "BLEND",
             "pbrMetallicRoughness": {"metallicFactor": 0.0, "roughnessFactor": 0.1}},
        ],
    }
    if skinned:
        first = len(nodes)
        world = []
        for index, (joint, parent, rest) in enumerate(skeleton):
            node = {"name": joint, "translation": [round32(c) for c in rest]}
            nodes.append(node)
            base = world[parent] if parent is not None else (0.0, 0.0, 0.0)
            world.append(tuple(b + r for b, r in zip(base, rest)))
            if parent is None:
                nodes[0]["children"].append(first + index)
            else:
                nodes[first + parent].setdefault("children", []).append(first + index)
        inverse = []
        for w in world:
            inverse.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w[0], -w[1], -w[2], 1))
        nodes[1]["skin"] = 0
        doc["skins"] = [{"joints": [first + i for i in range(len(skeleton))], "skeleton": first,
                         "inverseBindMatrices": packer.add("16f", inverse, FLOAT, "MAT4", len(inverse))}]
        # Channels keyed at the same times share one input; samplers are linear, glTF's default.
        animations, inputs = [], {}
        for clip_name, channels in clips or []:
            samplers, targets = [], []
            for joint, target_path, times, values in channels:
                width = 4 if target_path == "rotation" else 3
                if tuple(times) not in inputs:
                    inputs[tuple(times)] = packer.add("f", times, FLOAT, "SCALAR", len(times), shared=True)
                    acc = packer.accessors[inputs[tuple(times)]]  # glTF wants min and max on inputs
                    acc["min"], acc["max"] = [round32(min(times))], [round32(max(times))]
                samplers.append({
                    "input": inputs[tuple(times)],
                    "output": packer.add(f"{width}f", values, FLOAT, "VEC4" if width == 4 else "VEC3", len(values),
                                         shared=True)})
                targets.append({"sampler": len(samplers) - 1, "target": {"node": first + joint, "path": target_path}})
            animations.append({"name": clip_name, "channels": targets, "samplers": samplers})
        doc["animations"] = animations
    while len(packer.data) % 4:
        packer.data.append(0)
    doc["buffers"] = [{"byteLength": len(packer.data)}]
    doc["bufferViews"] = packer.views
    doc["accessors"] = packer.accessors
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(packer.data), 0x004E4942) + bytes(packer.data)
    out = struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body
    path.write_bytes(out)
    return len(out)
