#!/usr/bin/env bash
# Creates (or reuses) the Wine prefix that the tests and the demo run in:
# 64-bit, Windows 10, fonts found, no crash dialog, and one audio output.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

# The audio output of every Wine process: ALSA's default device plays into a
# null device and so runs without sound hardware (faster than real time). A
# process whose working folder holds a folder "audio-capture" also records
# what it plays there, as the WAV stream "audio-capture/output.wav" (the
# header's sizes stay 0, since the stream is written through a pipe).
mkdir -p "$HOME"
cat > "$HOME/.asoundrc" <<'ASOUND'
pcm.!default {
  type file
  slave.pcm null
  file "|if [ -d audio-capture ]; then exec cat > audio-capture/output.wav; else exec cat > /dev/null; fi"
  format wav
}
ASOUND

stamp=$WINEPREFIX/.nuvoma-prefix-v6
[ -f "$stamp" ] && exit 0

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 "$WINE" wineboot -i >/dev/null 2>&1
timeout 120 "$WINESERVER" -w

# Debian's Wine does not find its own fonts: they are linked into the prefix.
# Beyond them the prefix holds, under the Windows family names, free fonts
# that cover what a stock Windows 10/11's fonts cover, and nothing that
# would stand in for a family it lacks (no font chosen by locale).
fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
for f in /usr/share/wine/fonts/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf /usr/share/fonts/truetype/liberation/*.ttf; do
  [ -e "$f" ] && ln -sf "$f" "$fonts/"
done

# Renamed copies (family names in every language replaced), subset where the
# Windows font covers less than the free one:
#  - "Verdana": DejaVu Sans with Latin, Greek, Cyrillic and Vietnamese only;
#  - "Segoe UI": DejaVu Sans (also Arabic, Hebrew); the games draw with it
#    and need its arrows, middle dot, tick, degree sign and superscript two;
#  - "Segoe UI Semibold": DejaVu Sans Bold under a family of its own with a
#    regular style, so that a regular request gets the heavier face;
#  - "Yu Gothic UI", "Microsoft YaHei UI", "Microsoft JhengHei UI": WenQuanYi
#    Micro Hei without Hangul, each the second face of a collection as on
#    Windows; "Malgun Gothic": WenQuanYi Micro Hei;
#  - "Nirmala UI": Noto Sans Devanagari; "Leelawadee UI": Noto Sans Thai;
#  - "Segoe UI Emoji" and "Segoe UI Symbol": Symbola (outline glyphs only, as
#    the text path draws them), the emoji and the symbol blocks respectively.
/usr/bin/python3 - "$fonts" <<'PY'
import os, sys, tempfile
import logging
from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
fonts = sys.argv[1]
dejavu = "/usr/share/fonts/truetype/dejavu/"
noto = "/usr/share/fonts/truetype/noto/"
wqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
symbola = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"

def renamed(font, family, weight=None):
    table = font["name"]
    table.names = [n for n in table.names if n.nameID not in (16, 17, 21, 22)]
    for n in table.names:
        if n.nameID in (1, 4):
            n.string = family
        elif n.nameID == 2:
            n.string = "Regular"
        elif n.nameID == 6:
            n.string = family.replace(" ", "")
    if weight is not None:
        font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0x21) | 0x40
        font["OS/2"].usWeightClass = weight
        font["head"].macStyle &= ~1
    return font

def subsetted(path, keep=None, drop=None):
    """A copy of the font's first face holding only the kept characters."""
    font = TTFont(path, fontNumber=0)
    chars = set(font.getBestCmap())
    if keep:
        chars = {c for c in chars if any(a <= c <= b for a, b in keep)}
    if drop:
        chars = {c for c in chars if not any(a <= c <= b for a, b in drop)}
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.glyph_names = True
    options.legacy_kern = True
    options.hinting = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=chars)
    subsetter.subset(font)
    out = tempfile.NamedTemporaryFile(suffix=".ttf", delete=False).name
    font.save(out)
    return out

def save(font, name):
    font.save(os.path.join(fonts, name))

def collection(path, families, name):
    ttc = TTCollection()
    ttc.fonts = [renamed(TTFont(path, fontNumber=0), f) for f in families]
    ttc.save(os.path.join(fonts, name), shareTables=True)

latin = [(0x0000, 0x024f), (0x0250, 0x02ff), (0x0300, 0x036f), (0x0370, 0x03ff), (0x0400, 0x052f),
         (0x1e00, 0x1eff), (0x2000, 0x206f), (0x20a0, 0x20cf), (0x2100, 0x214f), (0x2190, 0x21ff),
         (0x2200, 0x22ff), (0xfb00, 0xfb06), (0xfffd, 0xfffd)]
verdana = subsetted(dejavu + "DejaVuSans.ttf", keep=latin)
save(renamed(TTFont(verdana), "Verdana"), "verdana.ttf")
save(renamed(TTFont(dejavu + "DejaVuSans.ttf"), "Segoe UI"), "segoeui.ttf")
save(renamed(TTFont(dejavu + "DejaVuSans-Bold.ttf"), "Segoe UI Semibold", weight=600), "seguisb.ttf")

hangul = [(0x1100, 0x11ff), (0x3130, 0x318f), (0xa960, 0xa97f), (0xac00, 0xd7ff)]
cjk = subsetted(wqy, drop=hangul)
collection(cjk, ["Yu Gothic Medium", "Yu Gothic UI"], "YuGothM.ttc")
collection(cjk, ["Microsoft YaHei", "Microsoft YaHei UI"], "msyh.ttc")
collection(cjk, ["Microsoft JhengHei", "Microsoft JhengHei UI"], "msjh.ttc")
save(renamed(TTFont(wqy, fontNumber=0), "Malgun Gothic"), "malgun.ttf")
save(renamed(TTFont(noto + "NotoSansDevanagari-Regular.ttf"), "Nirmala UI"), "Nirmala.ttf")
save(renamed(TTFont(noto + "NotoSansThai-Regular.ttf"), "Leelawadee UI"), "LeelawUI.ttf")

# Emoji presentation and joiners; the symbol blocks of the Basic Multilingual
# Plane; both with the spaces, as the Windows fonts have them.
emoji = [(0x0020, 0x0020), (0x00a0, 0x00a0), (0x200d, 0x200d), (0x203c, 0x203c), (0x2049, 0x2049), (0x20e3, 0x20e3), (0x2122, 0x2122),
         (0x2139, 0x2139), (0x2194, 0x21aa), (0x231a, 0x23ff), (0x24c2, 0x24c2), (0x25aa, 0x25fe),
         (0x2600, 0x27bf), (0x2934, 0x2935), (0x2b05, 0x2b55), (0x3030, 0x3030), (0x303d, 0x303d),
         (0x3297, 0x3299), (0xfe0f, 0xfe0f), (0x1f000, 0x1faff)]
symbols = [(0x0020, 0x0020), (0x00a0, 0x00a0), (0x2000, 0x2bff), (0x1f000, 0x1f5ff), (0x1f650, 0x1f67f), (0x1f780, 0x1f7ff)]
emojiFont = subsetted(symbola, keep=emoji)
save(renamed(TTFont(emojiFont), "Segoe UI Emoji"), "seguiemj.ttf")
symbolFont = subsetted(symbola, keep=symbols)
save(renamed(TTFont(symbolFont), "Segoe UI Symbol"), "seguisym.ttf")
for f in (verdana, cjk, emojiFont, symbolFont):
    os.unlink(f)
PY

# The registry: Windows 10, no crash dialog, the font replacements, and fixed
# GUIDs for ALSA's default output and input. Wine gives a device its GUID when
# a process first lists it and none is stored yet, and later finds the device
# of a GUID through the stored one: processes that list the devices at once in
# a fresh copy of the prefix (the tests' first moments) would each make one,
# the last stored would win, and the others could not open the output
# (waveOutOpen fails, for the rest of the process).
reg=$(mktemp --suffix=.reg)
cat > "$reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win10"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Drivers\winealsa.drv\devices\0,default]
"guid"=hex:5e,0a,1b,3c,2d,4f,6a,4e,8b,71,0c,9d,e2,f3,a4,b5

[HKEY_CURRENT_USER\Software\Wine\Drivers\winealsa.drv\devices\1,default]
"guid"=hex:5e,0a,1b,3c,2d,4f,6a,4e,8b,71,0c,9d,e2,f3,a4,b6

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Tahoma"="DejaVu Sans"
"Arial"="Liberation Sans"
"Consolas"="DejaVu Sans Mono"
"Courier New"="Liberation Mono"
"Times New Roman"="Liberation Serif"
"Microsoft Sans Serif"="DejaVu Sans"
"MS Shell Dlg"="DejaVu Sans"
"MS Shell Dlg 2"="DejaVu Sans"
REG
timeout 120 "$WINE" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
timeout 120 "$WINESERVER" -w
rm -f "$reg"
touch "$stamp"
