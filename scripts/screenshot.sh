#!/usr/bin/env bash
# Takes a picture of Gemmary after a search of a small sample tree, on a private X server.
#   scripts/screenshot.sh [PROGRAM] [OUTPUT.png]
# PROGRAM defaults to build/release/src/gemmary (make build), OUTPUT to docs/screenshot.png.
# Needs Xvfb, xwininfo and ImageMagick's import (scripts/setup.sh installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/release/src/gemmary}
output=${2:-$here/docs/screenshot.png}
[[ -x $program ]] || { echo "screenshot: no program at $program (run make build)" >&2; exit 1; }

work=$(mktemp -d /tmp/demo.XXXX)
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A home folder with the copies people collect: photos backed up twice, music in two places, a
# report saved again deep inside a project, and files without a copy.
home=$work/home/alex
mkdir -p "$home/Pictures/2024/Summer" "$home/Pictures/Backup/Phone" "$home/Music/Albums/Evening" \
  "$home/Downloads" "$home/Documents/Projects/Annual report/Drafts/Old versions" "$home/.config"
random() { head -c "$1" /dev/urandom >"$2"; }
random 2400000 "$home/Pictures/2024/Summer/IMG_2041.jpg"
cp "$home/Pictures/2024/Summer/IMG_2041.jpg" "$home/Pictures/Backup/Phone/IMG_2041.jpg"
cp "$home/Pictures/2024/Summer/IMG_2041.jpg" "$home/Downloads/IMG_2041 (1).jpg"
random 1800000 "$home/Pictures/2024/Summer/IMG_2042.jpg"
cp "$home/Pictures/2024/Summer/IMG_2042.jpg" "$home/Pictures/Backup/Phone/IMG_2042.jpg"
random 7340000 "$home/Music/Albums/Evening/01 Overture.flac"
cp "$home/Music/Albums/Evening/01 Overture.flac" "$home/Downloads/01 Overture.flac"
random 96000 "$home/Documents/Projects/Annual report/report.pdf"
cp "$home/Documents/Projects/Annual report/report.pdf" \
  "$home/Documents/Projects/Annual report/Drafts/Old versions/report final (2).pdf"
echo "milk, bread, coffee" >"$home/Documents/shopping.txt"
echo "milk, bread, coffee" >"$home/Downloads/shopping list.txt"
random 5000 "$home/Documents/unique.odt"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

HOME=$work/home/alex XDG_CONFIG_HOME=$home/.config LC_ALL=C.UTF-8 \
  "$program" --search "$home" >"$work/app.log" 2>&1 &
app_pid=$!

# The window, once it is mapped; then a moment for the search and its repaint.
geometry=
for _ in $(seq 100); do
  geometry=$(xwininfo -name Gemmary 2>/dev/null | awk '
    /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} /Map State: IsViewable/ {up = 1}
    END {if (up) print w "x" h "+" x "+" y}') || true
  [[ -n $geometry ]] && break
  sleep 0.1
done
[[ -n $geometry ]] || { echo "screenshot: the window did not appear" >&2; cat "$work/app.log" >&2; exit 1; }
sleep 2
mkdir -p "$(dirname "$output")"
import -window root -crop "$geometry" +repage "$output"
echo "screenshot: $output"
