#!/usr/bin/env python3
"""Writes the game's models into assets/models/ as glTF binaries: the people (skinned, with every
clip) from tools/models/people.py and outfits.py, the props from tools/models/props.py. Run it after
changing a description and commit the files it writes; `--check DIR` only compares DIR with what it
would write and exits 1 on a difference (the test suite runs that)."""
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from models.gltf import quat_from_euler, write_glb  # noqa: E402
from models.outfits import PEOPLE  # noqa: E402
from models.people import BONE, CLIPS, REST_HIPS, SKELETON, body  # noqa: E402
from models.props import PROPS  # noqa: E402

OUT = Path(__file__).resolve().parent.parent / "assets" / "models"


def split(parts):
    opaque, glass = [], []
    for p in parts:
        (glass if p.alpha < 1.0 else opaque).extend(p.vertices())
    return opaque, glass


def channels(keys):
    """One rotation channel per bone a clip turns, and the hips' translation where it moves."""
    times = [round(t, 4) for t, _ in keys]
    named = sorted({name for _, pose in keys for name in pose}, key=lambda n: (BONE[n.split(".")[0]], n))
    out = []
    for name in named:
        bone = BONE[name.split(".")[0]]
        if name.endswith(".t"):
            out.append((bone, "translation", times, [tuple(pose.get(name, REST_HIPS)) for _, pose in keys]))
        else:
            out.append((bone, "rotation", times, [quat_from_euler(pose.get(name, (0, 0, 0))) for _, pose in keys]))
    return out


def write_all(folder):
    folder.mkdir(parents=True, exist_ok=True)
    sizes = {}
    skeleton = [(name, parent, rest) for name, parent, rest in SKELETON]
    clips = [(name, channels(keys)) for name, _, keys in CLIPS]
    for name, outfit in PEOPLE.items():
        opaque, glass = split(body(outfit))
        sizes[name] = write_glb(folder / f"{name}.glb", name, opaque, glass, skeleton, clips)
    for name, build in PROPS.items():
        opaque, glass = split(build())
        sizes[name] = write_glb(folder / f"{name}.glb", name, opaque, glass)
    return sizes


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        committed = Path(argv[2])
        with tempfile.TemporaryDirectory() as scratch:
            fresh = Path(scratch)
            write_all(fresh)
            made = sorted(p.name for p in fresh.glob("*.glb"))
            have = sorted(p.name for p in committed.glob("*.glb"))
            differ = [n for n in made if n not in have or (fresh / n).read_bytes() != (committed / n).read_bytes()]
            extra = [n for n in have if n not in made]
        for n in differ:
            print(f"{committed / n}: not what tools/make_models.py makes; run it and commit the result")
        for n in extra:
            print(f"{committed / n}: no description makes this file")
        return 1 if differ or extra else 0
    if len(argv) != 1:
        print("usage: make_models.py [--check DIR]", file=sys.stderr)
        return 2
    sizes = write_all(OUT)
    print(f"{len(sizes)} models, {sum(sizes.values())} bytes in {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
