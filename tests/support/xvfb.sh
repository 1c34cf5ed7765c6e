#!/usr/bin/env bash
# Starts or stops the X server the window tests run on a second time (offscreen hides focus,
# painting and event-order faults). The display number is chosen by Xvfb and written to a file
# that the tests' main reads, so that several builds can test at once.
set -euo pipefail
state=$2
mkdir -p "$state"
case $1 in
  start)
    rm -f "$state/display" "$state/pid"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
      3>"$state/display" >"$state/xvfb.log" 2>&1 </dev/null &
    echo $! >"$state/pid"
    for _ in $(seq 100); do
      [[ -s "$state/display" ]] && { echo "Xvfb on :$(cat "$state/display")"; exit 0; }
      sleep 0.1
    done
    echo "Xvfb did not start:" >&2; cat "$state/xvfb.log" >&2; exit 1 ;;
  stop)
    [[ -f "$state/pid" ]] && kill "$(cat "$state/pid")" 2>/dev/null || true
    rm -f "$state/display" "$state/pid" ;;
esac
