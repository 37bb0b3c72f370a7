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

stamp=$WINEPREFIX/.nuvoma-prefix-v2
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

reg=$(mktemp --suffix=.reg)
cat > "$reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win10"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"="DejaVu Sans"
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
