#!/bin/sh
# Runs the game in a window (SDL's dummy screen, not the headless backend) with a scripted step that
# dumps the last frame, and checks that the dump is an 800x600 picture: a script's dumps must not
# depend on the backend keeping its frames.
# Usage: WindowScriptDump.sh KARDOL
set -u
game="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/run" "$dir/game"
cd "$dir/game" || exit 1
# No records in any table: a soldier table of none ends the tables there.
for t in general.ini castle.ini SubCastle.ini; do printf '\000\000\000\000\000\000\000\000' > "$t"; done
printf '\000\000\000\000' > soldier.ini
env -u KARDOL_HEADLESS XDG_RUNTIME_DIR="$dir/run" KARDOL_REGISTRY="$dir/registry.ini" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_FRAMES=100 KARDOL_INPUT="1:dump $dir/scripted.bmp" \
    timeout 120 "$game" >"$dir/run.log" 2>&1
rc=$?
if [ "$rc" -ne 0 ]; then
    echo "Kardol ended with $rc"
    tail -n 20 "$dir/run.log"
    exit 1
fi
if [ ! -f "$dir/scripted.bmp" ]; then
    echo "the scripted dump was not written"
    tail -n 20 "$dir/run.log"
    exit 1
fi
width=$(od -An -tu4 -j18 -N4 "$dir/scripted.bmp" | tr -d ' ')
height=$(od -An -tu4 -j22 -N4 "$dir/scripted.bmp" | tr -d ' ')
if [ "$width" != 800 ] || [ "$height" != 600 ]; then
    echo "the scripted dump is ${width}x${height}"
    exit 1
fi
echo "a scripted step dumped the window's 800x600 frame"
