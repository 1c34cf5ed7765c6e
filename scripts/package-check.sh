#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, starts gemmary-cli and gemmary (on an
# X server of its own) from the installed paths, and removes the package again, also when a step
# fails. It refuses to run when a package named gemmary is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEMMARY_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
(cd "$build" && rm -f gemmary_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/gemmary_*.deb)
echo "package-check: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends

if dpkg-query -W -f='${Status}' gemmary 2>/dev/null | grep -q 'installed'; then
  echo "package-check: a gemmary package is installed already; not touching it" >&2
  exit 1
fi
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  "${sudo[@]}" dpkg --purge gemmary >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "$(realpath "$deb")" >/dev/null
for f in /usr/bin/gemmary /usr/bin/gemmary-cli /usr/share/applications/gemmary.desktop \
         /usr/share/icons/hicolor/scalable/apps/gemmary.svg /usr/share/gemmary/manual/index.html; do
  [[ -e $f ]] || { echo "package-check: $f is missing" >&2; exit 1; }
done

/usr/bin/gemmary-cli --help | head -3
mkdir -p "$work/tree/a" "$work/tree/b"
echo same >"$work/tree/a/x"; echo same >"$work/tree/b/x"
HOME=$work XDG_CONFIG_HOME=$work/.config /usr/bin/gemmary-cli search --no-profile "$work/tree"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
HOME=$work XDG_CONFIG_HOME=$work/.config QT_QPA_PLATFORM=xcb /usr/bin/gemmary >"$work/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Gemmary"' && break
  sleep 0.1
done
sleep 1
if ! kill -0 "$app_pid" 2>/dev/null || ! xwininfo -root -tree | grep -q '"Gemmary"'; then
  echo "package-check: gemmary did not show its window" >&2; cat "$work/app.log" >&2; exit 1
fi
import -window root "$build/installed-gemmary.png"
echo "package-check: gemmary shows its window (screenshot $build/installed-gemmary.png)"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
echo "package-check: passed; removing the package"
