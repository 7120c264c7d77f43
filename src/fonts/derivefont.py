#!/usr/bin/python3
"""Derives the program's paper font from one face of a Noto CJK collection.

Qt's PDF engine writes a text layer by mapping each glyph back to the lowest code point that the
font's character map sends to it, so a face that serves both 户 and the Kangxi radical ⼾ with one
glyph puts the radical in the PDF; and Noto CJK's Latin 'locl' substitution gives digits glyphs
that no code point reaches, so they leave no text at all. The derived face keeps every outline but
drops the radicals' aliases from the character map and drops the substitution table, whose other
features (vertical forms, other regions' glyphs) the program never asks for.

usage: derivefont.py COLLECTION SOURCE_FAMILY NEW_FAMILY OUTPUT
"""

import sys

from fontTools.ttLib import TTCollection, TTFont

# CJK Radicals Supplement and Kangxi Radicals: below the unified ideographs they alias.
RADICALS = range(0x2E80, 0x2FE0)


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


def main():
    collection_path, family, new_family, output = sys.argv[1:5]
    font = TTFont(collection_path, fontNumber=face_of(collection_path, family), lazy=True,
                  recalcBBoxes=False, recalcTimestamp=False)
    drop_radical_aliases(font)
    del font["GSUB"]
    rename(font, family, new_family)
    # The outlines are copied as they are: compiling them again takes minutes and changes nothing.
    font.tables.pop("CFF ", None)
    font.save(output)


if __name__ == "__main__":
    main()
