#!/usr/bin/env bash
# The game's CPU while it waits for the player, scene by scene, on a private Xvfb (no GPU: Mesa's software
# rasteriser stands in for one): the title, the town with its people walking, and a battle waiting for the
# leader's command. The game runs full screen on the demo data set, driven by xdotool; each scene's share of
# one core is read from /proc/PID/stat over a quiet stretch (the X server's own share beside it).
#   scripts/idlecpu.sh [SECONDS] [BUILD]
# SECONDS is each scene's stretch (default 10), BUILD the build tree (default build/release). The environment
# passes on: VYKRAN_PRESENT=renderer or surface measures one present path (unset, the game measures both at
# start and takes the faster; its choice is printed). IDLECPU_WM=openbox runs the game under that window
# manager. Exit status 1 when a scene was not reached.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
build=${2:-$root/build/release}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idlecpu: $tool is not installed (scripts/deps.sh)" >&2; exit 2; }
done
[ -x "$build/Vykran" ] || { echo "idlecpu: no $build/Vykran (build the release tree first)" >&2; exit 2; }

work=$(mktemp -d /tmp/vykran-idlecpu-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export LD_LIBRARY_PATH=$build/platform${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
"$build/tools/demo/vykdemo" "$work/demo" >/dev/null

# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "idlecpu: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -1 "$work/display")
if [ "${IDLECPU_WM:-}" = openbox ]; then
  command -v openbox >/dev/null || { echo "idlecpu: openbox is not installed (Debian package openbox)" >&2; exit 2; }
  HOME=$work XDG_CONFIG_HOME=$work/wmcfg openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 2
fi

mkdir -p "$work/cfg" "$work/rt"
chmod 700 "$work/rt"
trace=$work/trace.txt
VYKRAN_PLATFORM=sdl SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
  VYKRAN_HOME=$work/demo/install VYKRAN_DRIVES=Q=$work/demo/disc:cdrom VYKRAN_TRACE=$trace \
  XDG_CONFIG_HOME=$work/cfg XDG_RUNTIME_DIR=$work/rt "$build/Vykran" >"$work/stdout" 2>"$work/stderr" &
game=$!
pids+=("$game")

# Waits (up to a minute) for a trace line that starts with the words after the time.
wait_for() {
  for _ in $(seq 600); do
    if grep -q "^[0-9]* $1" "$trace" 2>/dev/null; then return 0; fi
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# The share of one core the game (and the server) used over the next SECONDS.
measure() {
  local g0 x0 g1 x1 t0 t1
  g0=$(ticks "$game"); x0=$(ticks "$xvfb"); t0=$(date +%s.%N)
  sleep "$seconds"
  g1=$(ticks "$game"); x1=$(ticks "$xvfb"); t1=$(date +%s.%N)
  awk -v name="$1" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v hz="$hz" -v t="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
    'BEGIN { printf "%-28s game %5.1f %%   X server %5.1f %%\n", name, 100 * g / hz / t, 100 * x / hz / t }'
}
# A click on a picture position (the picture is twice its size on the 1280 x 960 screen).
click() {
  xdotool mousemove $(($1 * 2)) $(($2 * 2))
  sleep 0.2
  xdotool click 1
}
fail() {
  echo "idlecpu: $1 was not reached" >&2
  tail -5 "$trace" >&2 || true
  exit 1
}

wait_for "window-created" || fail "the window"
sleep 1.5
xdotool key Escape  # the opening movie
wait_for "title saves" || fail "the title"
xdotool mousemove 40 40
sleep 2
grep -o "sdl-present .*" "$trace" | head -1 || true
measure "title"
click 280 357  # Load
wait_for "load-screen" || fail "the load screen"
sleep 1
click 200 165  # the saved game in slot 1
wait_for "map-load" || fail "the town"
xdotool mousemove 40 40
sleep 2
measure "town (people walking)"
# Up the town's street and back and forth through its roaming enemies until one is met (they wander at
# random).
spots=("560 70" "430 40" "560 70" "610 170" "480 110" "600 100" "500 180")
met=0
for round in 1 2 3 4; do
  for spot in "${spots[@]}"; do
    click $spot
    for _ in $(seq 30); do
      if grep -q "^[0-9]* battle-setup" "$trace"; then met=1; break 3; fi
      sleep 0.1
    done
  done
done
[ $met = 1 ] || fail "the battle"
xdotool mousemove 40 40
sleep 6
measure "battle waiting for input"
