#!/usr/bin/python3
"""Writes the table of area codes an identity number may begin with.

The codes come from the county-level list of administrative divisions (GB/T 2260) that
python3-stdnum ships (stdnum/cn/loc.dat), joined with the codes beside this script that the list
lacks. Each usable line of either file begins with six digits; '#' starts a comment.

usage: areacodes.py LIST EXTRA OUTPUT
"""

import os
import re
import sys

CODE = re.compile(r"\A(\d{6})(?:\s|\Z)")


def codes_of(path):
    codes = set()
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            text = line.split("#", 1)[0].strip()
            if not text:
                continue
            match = CODE.match(text)
            if not match:
                sys.exit(f"{path}:{number}: no six-digit area code at the start: {line.rstrip()}")
            codes.add(int(match.group(1)))
    return codes


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    listed, extra, output = sys.argv[1:]
    codes = sorted(codes_of(listed) | codes_of(extra))
    rows = ",\n".join(", ".join(str(c) for c in codes[i : i + 10]) for i in range(0, len(codes), 10))
    with open(output + ".part", "w", encoding="utf-8") as out:
        out.write(
            "// Written by src/rules/areacodes.py from the division list of python3-stdnum and\n"
            "// src/rules/areacodes-extra.txt; edit those instead.\n"
            '#include "rules/areacodes.h"\n\n'
            "#include <array>\n\n"
            "namespace huji::rules {\n\n"
            "namespace {\n"
            f"constexpr std::array<std::int32_t, {len(codes)}> kAreaCodes = {{\n{rows}}};\n"
            "}  // namespace\n\n"
            "std::span<const std::int32_t> areaCodeTable() {\n"
            "    return kAreaCodes;\n"
            "}\n\n"
            "}  // namespace huji::rules\n"
        )
    # Renamed into place, so an interrupted build never leaves half a table behind.
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
