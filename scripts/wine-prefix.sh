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

stamp=$WINEPREFIX/.nuvoma-prefix-v3
[ -f "$stamp" ] && exit 0

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 "$WINE" wineboot -i >/dev/null 2>&1
timeout 120 "$WINESERVER" -w

# Debian's Wine does not find its own fonts. WenQuanYi Micro Hei gives the
# Chinese, Japanese and Korean glyphs: Wine picks it for a font name it lacks
# when the locale's character set needs them.
fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
for f in /usr/share/wine/fonts/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf /usr/share/fonts/truetype/liberation/*.ttf \
         /usr/share/fonts/truetype/wqy/wqy-microhei.ttc; do
  [ -e "$f" ] && ln -sf "$f" "$fonts/"
done

# The games draw with "Segoe UI" and "Segoe UI Semibold", both at the regular
# style, and need the arrows, the middle dot, the tick, the degree sign and
# the superscript two, which Wine's own fonts lack. DejaVu Sans has them all;
# for the semibold family its bold face is copied under a family name of its
# own with a regular style, so that a regular request gets the heavier face.
/usr/bin/python3 - /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$fonts/DejaVuSans-Semibold.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
names = {1: "DejaVu Sans Semibold", 2: "Regular", 4: "DejaVu Sans Semibold", 6: "DejaVuSans-Semibold"}
table = font["name"]
table.names = [n for n in table.names if n.nameID not in (16, 17)]
for n in table.names:
    if n.nameID in names:
        n.string = names[n.nameID]
font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0x21) | 0x40
font["OS/2"].usWeightClass = 600
font["head"].macStyle &= ~1
font.save(sys.argv[2])
PY

reg=$(mktemp --suffix=.reg)
cat > "$reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win10"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"="DejaVu Sans"
"Segoe UI Semibold"="DejaVu Sans Semibold"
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
