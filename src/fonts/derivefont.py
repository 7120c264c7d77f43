#!/usr/bin/python3
"""Derives the program's paper faces.

The paper face proper comes from one face of a Noto CJK collection. Qt's PDF engine writes a text
layer by mapping each glyph back to the lowest code point that the font's character map sends to it,
so a face that serves both 户 and the Kangxi radical ⼾ with one glyph puts the radical in the PDF; and
Noto CJK's Latin 'locl' substitution gives digits glyphs that no code point reaches, so they leave no
text at all. The derived face keeps every outline but drops the radicals' aliases from the character
map and drops the substitution table, whose other features (vertical forms, other regions' glyphs)
the program never asks for.

Noto CJK holds a few thousand of the ideographs beyond the basic plane (CJK Extension B and on) and
has no room for more (65,535 glyphs). The faces that stand in for the rest come from other Song (Ming)
faces, each giving what the faces before it lack: only characters beyond the basic plane stay in
their character maps, so that they never stand in for the paper face's own, and their layout tables
go as the paper face's substitution table does.

usage: derivefont.py COLLECTION SOURCE_FAMILY NEW_FAMILY OUTPUT
       derivefont.py --beyond-basic-plane FONT NEW_FAMILY OUTPUT [EARLIER_FONT ...]
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

# CJK Radicals Supplement and Kangxi Radicals: below the unified ideographs they alias.
RADICALS = range(0x2E80, 0x2FE0)
BASIC_PLANE_END = 0x10000
LAYOUT_TABLES = ["GSUB", "GPOS", "GDEF", "BASE", "JSTF", "DSIG", "meta"]
# Below this share of the source's glyphs kept, the copy is subset to them; above it, copying the
# outlines as they are costs nothing, while subsetting every glyph of a face takes a minute.
SUBSET_BELOW_SHARE = 0.5


def face_of(collection_path, family):
    collection = TTCollection(collection_path, lazy=True)
    for index, face in enumerate(collection.fonts):
        if face["name"].getDebugName(1) == family:
            return index
    sys.exit(f"{collection_path} has no face of the family {family}")


def drop_radical_aliases(font):
    for table in font["cmap"].tables:
        if not table.isUnicode():
            continue
        users = {}
        for code, glyph in table.cmap.items():
            users[glyph] = users.get(glyph, 0) + 1
        for code in [c for c, g in table.cmap.items() if c in RADICALS and users[g] > 1]:
            del table.cmap[code]


def rename(font, family, new_family):
    postscript = new_family.replace(" ", "")
    for record in font["name"].names:
        text = record.toUnicode()
        if record.nameID == 6:
            renamed = postscript + text[text.find("-"):] if "-" in text else postscript
        else:
            renamed = text.replace(family, new_family)
        if renamed != text:
            record.string = renamed


# Names that say which face it is; copyright and licence stay the source's.
FACE_NAME_IDS = {1, 3, 4, 6, 16, 17, 18, 21, 22}


def name_anew(font, new_family):
    """Names every record that says which face it is after the new family, in every language: a face
    keeping its source's names would be taken for the source where that is installed too."""
    postscript = new_family.replace(" ", "") + "-Regular"
    names = {1: new_family, 3: postscript, 4: new_family, 6: postscript, 16: new_family, 17: "Regular",
             18: new_family, 21: new_family, 22: "Regular"}
    font["name"].names = [record for record in font["name"].names
                          if record.nameID not in FACE_NAME_IDS or record.nameID in (1, 3, 4, 6)]
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]


def derive_paper_face(collection_path, family, new_family, output):
    font = TTFont(collection_path, fontNumber=face_of(collection_path, family), lazy=True,
                  recalcBBoxes=False, recalcTimestamp=False)
    drop_radical_aliases(font)
    del font["GSUB"]
    rename(font, family, new_family)
    # The outlines are copied as they are: compiling them again takes minutes and changes nothing.
    font.tables.pop("CFF ", None)
    font.save(output)


def beyond_basic_plane(path):
    return {code for code in TTFont(path, lazy=True).getBestCmap() if code >= BASIC_PLANE_END}


def subset_to(path, codes, output):
    options = subset.Options()
    options.layout_features = []
    options.drop_tables += LAYOUT_TABLES
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.glyph_names = False
    font = TTFont(path)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(codes))
    subsetter.subset(font)
    return font


def keep_only(path, codes):
    font = TTFont(path, lazy=True, recalcBBoxes=False, recalcTimestamp=False)
    for table in font["cmap"].tables:
        for code in [c for c in table.cmap if c not in codes]:
            del table.cmap[code]
    for tag in LAYOUT_TABLES:
        if tag in font:
            del font[tag]
    return font


def derive_beyond_face(path, new_family, output, earlier):
    codes = beyond_basic_plane(path)
    for other in earlier:
        codes -= beyond_basic_plane(other)
    if not codes:
        sys.exit(f"{path} has no character beyond the basic plane that {' '.join(earlier)} lack")
    glyphs = TTFont(path, lazy=True)["maxp"].numGlyphs
    font = subset_to(path, codes, output) if len(codes) < glyphs * SUBSET_BELOW_SHARE else keep_only(path, codes)
    name_anew(font, new_family)
    font.save(output)


def main():
    if sys.argv[1:2] == ["--beyond-basic-plane"]:
        path, new_family, output = sys.argv[2:5]
        derive_beyond_face(path, new_family, output, sys.argv[5:])
    else:
        derive_paper_face(*sys.argv[1:5])


if __name__ == "__main__":
    main()
