#!/bin/sh
# A sitting of the ThreadSanitizer build (cmake --preset tsan && cmake --build --preset tsan): the
# scripted player's sitting of several battles with a save (paced), the save-and-load script on the
# machine's timer (unpaced, so that the game timer and the modal movies run on the timer pool), a
# seeded autoplay saved and loaded again, and two games in a battle room on loopback. Prints each
# run's data-race reports; ends with 1 when there is any.
# Usage: tools/tsan-sitting.sh [BUILD_DIR]
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build/tsan}" && pwd)
game="$build/Kardol"
make_demo="$build/tools/make_demo/make_demo"
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "keeping $dir" || trap 'rm -rf "$dir"' EXIT
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 log_path=$dir/tsan"
mkdir -p "$dir/demo"
(cd "$dir/demo" && "$make_demo" . >/dev/null) || exit 1

script() { # name folder: the script's steps joined, "@OUT@" standing for the folder
    grep -v '^#' "$src/tests/integration/scripts/$1.txt" | grep -v '^$' | sed "s|@OUT@|$2|g" | paste -sd';'
}

play() { # name seconds env...
    name="$1"
    seconds="$2"
    shift 2
    mkdir -p "$dir/$name/run" "$dir/$name/out"
    [ -d "$dir/$name/game" ] || cp -R "$dir/demo" "$dir/$name/game"
    start=$(date +%s)
    (cd "$dir/$name/game" && env XDG_RUNTIME_DIR="$dir/$name/run" KARDOL_REGISTRY="$dir/$name/registry.ini" \
        KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" \
        timeout "$seconds" "$game" >"$dir/$name/out/log.txt" 2>&1)
    echo "$name: ended with $? after $(($(date +%s) - start)) s"
}

play sitting 1500 KARDOL_PACED=1 KARDOL_SEED=7 KARDOL_FRAMES=20000 KARDOL_INPUT="$(script one_sitting "$dir/sitting/out")"
play save_load 900 KARDOL_SEED=7 KARDOL_FRAMES=6000 KARDOL_INPUT="$(script save_load "$dir/save_load/out")"
play autoplay 900 KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_SAVE_AT=600:0
play autoplay 900 KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 KARDOL_LOAD=0 KARDOL_FRAMES=1500
start=$(date +%s)
sh "$src/tests/net/TwoGamesBattleRoom.sh" "$game" "$make_demo" >"$dir/network.txt" 2>&1
echo "network: ended with $? after $(($(date +%s) - start)) s"

reports=$(cat "$dir"/tsan.* 2>/dev/null | grep -c 'WARNING: ThreadSanitizer')
echo "ThreadSanitizer reports: $reports"
for f in "$dir"/tsan.*; do
    [ -f "$f" ] || continue
    echo "== $f"
    grep -A 30 'WARNING: ThreadSanitizer' "$f" | grep -E 'WARNING|^    #[0-3] |Location|thread T' | head -80
done
[ "$reports" -eq 0 ]
