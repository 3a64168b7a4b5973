#!/usr/bin/python3
"""Writes the game's font, assets/fonts/DejaVuSans.ttf: Debian's DejaVu Sans (fonts-dejavu-core) cut
down to the characters the game's font atlas bakes (app/player/ui/font.h, kFontRanges: Latin with
its supplements, dashes and quotes, the euro sign, the replacement character), without hinting,
which the atlas's rasteriser does not use. The page downloads the font, so it carries nothing else.
The test app_player_media checks that the font has every character of those ranges that DejaVu has.

    tools/make_font.py        write the font (needs Debian's python3-fonttools)
"""
import sys
from pathlib import Path

SOURCE = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
OUT = Path(__file__).resolve().parent.parent / "assets" / "fonts" / "DejaVuSans.ttf"
RANGES = [(0x20, 0x17F), (0x2010, 0x2027), (0x20AC, 0x20AC), (0xFFFD, 0xFFFD)]


def main():
    try:
        from fontTools import subset
    except ImportError:
        sys.exit("make_font.py: fontTools is missing (Debian's python3-fonttools)")
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = ["*"]  # the font's names and its licence stay with it
    options.notdef_outline = True
    font = subset.load_font(str(SOURCE), options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[c for first, last in RANGES for c in range(first, last + 1)])
    subsetter.subset(font)
    subset.save_font(font, str(OUT), options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
