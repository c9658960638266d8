#!/usr/bin/env python3
# Subsets one Liberation face to the characters catalogues use and renames it
# (the subset is a Modified Version under the SIL Open Font License, and
# "Liberation" is a Reserved Font Name). Runs at build time:
#   subset.py SOURCE.ttf OUTPUT.ttf "Skarvel Sans" Regular|Bold
# Hinting, metrics and outlines are kept as they are, so text is drawn to the
# same pixels as with the whole face.
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Latin-1, Latin Extended-A and -B (every Baltic letter), Greek, Cyrillic and
# its supplement, general punctuation, the euro sign, the replacement
# character shown for bytes that are no text.
UNICODES = "U+0000-024F,U+0370-03FF,U+0400-052F,U+2000-206F,U+20AC,U+FFFD"

source, output, family, style = sys.argv[1:5]
subset.main([source, "--output-file=" + output, "--unicodes=" + UNICODES, "--notdef-outline",
             "--name-IDs=0,1,2,3,4,5,6,13,14", "--name-languages=*", "--no-layout-closure",
             # Glyphs are placed by their advances alone: no shaping tables.
             "--drop-tables+=GDEF,GPOS,GSUB,FFTM"])
font = TTFont(output)
names = font["name"]
full = family if style == "Regular" else family + " " + style
postscript = family.replace(" ", "") + "-" + style
for record in list(names.names):
    if record.nameID in (1, 16):
        names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
    elif record.nameID in (3, 4, 18):
        names.setName(full, record.nameID, record.platformID, record.platEncID, record.langID)
    elif record.nameID == 6:
        names.setName(postscript, record.nameID, record.platformID, record.platEncID, record.langID)
font.save(output)
