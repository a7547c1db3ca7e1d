#!/bin/sh
# One sitting of the demo's first stage played by the computer with one seed: a run that saves the
# battle at a frame, then a run that loads that save and plays on. Both runs write the world's census
# at several frames of the battle (the scripted input's dumps) and at the save and the load, and end
# with the world digest. The sitting is played quietly ("quiet", which keeps its world in WORK for the
# others), beside as many busy loops as the machine has cores ("loaded"), and with a second build of
# the game ("other"), and in a window rather than headless ("window": SDL's dummy screen, with the
# window's own events): every census, the game's clock at each, the saved files and the digests must
# be the same as the quiet run's, byte for byte. Each is a test of its own, so that none runs long.
# The start-up movie, the music and the skill movies all play in these runs, each on a thread or
# timer of its own. The other build is left out when any source is newer than it: it would be
# another game.
# Usage: SameInputSameWorld.sh quiet|loaded|other|window KARDOL MAKE_DEMO WORK [SOURCE_DIR]
set -u
variant="$1"
game="$2"
make_demo="$3"
work="$4"
sources="${5:-}"
dir="$work/$variant"
hogs=""
cleanup() {
    for pid in $hogs; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    # The quiet run's world stays for the others to compare with; the games' folders go.
    rm -rf "$dir/demo" "$dir/$variant/game" "$dir/$variant/run"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
case "$variant" in
quiet | loaded | other | window) ;;
*)
    echo "unknown variant $variant"
    exit 2
    ;;
esac
rm -rf "$dir"
mkdir -p "$dir"
quiet="$work/quiet/quiet/world"
if [ "$variant" = other ]; then
    if [ ! -x "$game" ]; then
        echo "no other build to compare with"
        exit 0
    fi
    if [ -n "$sources" ] && [ -n "$(find "$sources" -path "$sources/build" -prune -o \( -name '*.cpp' -o -name '*.h' \) \
        -newer "$game" -print | head -1)" ]; then
        echo "$game is older than the sources: not compared"
        exit 0
    fi
fi
if [ "$variant" != quiet ] && [ ! -s "$quiet/load-end.txt" ]; then
    echo "no quiet sitting to compare with in $quiet"
    exit 1
fi

# The save comes after the first skills and fights; the load plays on to the stage's end or the limit.
save_at=900
frames=2600
# Dumps count presented frames from the battle's first: the save run presents about 150 before it saves.
dumps() { # prefix first step
    echo "await mode=1;$2:dump $1-$2.bmp;$(($2 + $3)):dump $1-$(($2 + $3)).bmp;$(($2 + 2 * $3)):dump $1-$(($2 + 2 * $3)).bmp"
}

mkdir -p "$dir/demo"
(cd "$dir/demo" && "$make_demo" . >/dev/null) || {
    echo "make_demo failed"
    exit 1
}

run() { # variant binary what steps env...
    variant="$1"
    binary="$2"
    what="$3"
    steps="$4"
    shift 4
    out="$dir/$variant"
    headless=1
    [ "$variant" = window ] && headless=0
    (cd "$out/game" && env XDG_RUNTIME_DIR="$out/run" KARDOL_REGISTRY="$out/registry.ini" KARDOL_HEADLESS=$headless \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_AUTOPLAY=stage01.stg KARDOL_SEED=1 \
        KARDOL_CENSUS="$out/world/$what-census.txt" KARDOL_INPUT="$steps" "$@" \
        timeout 600 "$binary" >"$out/$what.out" 2>&1)
    rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "$variant: the $what run ended with $rc"
        tail -20 "$out/$what.out"
        exit 1
    fi
    grep -E '^(stage result|world digest):' "$out/$what.out" >"$out/world/$what-end.txt"
}

sitting() { # variant binary
    out="$dir/$1"
    mkdir -p "$out/run" "$out/world"
    cp -R "$dir/demo" "$out/game" || exit 1
    start=$(date +%s)
    run "$1" "$2" save "$(dumps "$out/world/save" 50 50)" KARDOL_SAVE_AT="$save_at:0"
    run "$1" "$2" load "$(dumps "$out/world/load" 100 100)" KARDOL_LOAD=0 KARDOL_FRAMES="$frames"
    for f in "$out"/game/Save/*; do cp "$f" "$out/world/slot-$(basename "$f")"; done
    # The pictures may differ in what only the wall clock draws (none is compared); the census
    # beside each one is the world.
    rm -f "$out"/world/*.bmp
    echo "$1: $(ls "$out/world" | wc -l) files in $(($(date +%s) - start)) s; $(tr '\n' ' ' <"$out/world/load-end.txt")"
}

if [ "$variant" = quiet ]; then
    sitting quiet "$game"
    # Each census must be there: a run that never reached a frame would compare nothing.
    for f in save-census.txt load-census.txt save-50.bmp.txt save-100.bmp.txt save-150.bmp.txt \
        load-100.bmp.txt load-200.bmp.txt load-300.bmp.txt save-end.txt load-end.txt; do
        if [ ! -s "$quiet/$f" ]; then
            echo "the quiet run wrote no $f"
            exit 1
        fi
    done
    if ! cmp -s "$quiet/save-census.txt" "$quiet/load-census.txt"; then
        echo "the loaded world is not the saved one"
        exit 1
    fi
    echo "the quiet sitting's world is kept in $quiet"
    exit 0
fi

if [ "$variant" = loaded ]; then
    # Busy loops on every core for the whole sitting; they end with it.
    cores=$(nproc 2>/dev/null || echo 4)
    i=0
    while [ "$i" -lt "$cores" ]; do
        timeout 900 sh -c 'while :; do :; done' &
        hogs="$hogs $!"
        i=$((i + 1))
    done
    sitting loaded "$game"
    for pid in $hogs; do kill "$pid" 2>/dev/null; done
    hogs=""
else
    sitting "$variant" "$game"
fi
if ! diff -r "$quiet" "$dir/$variant/world" >"$dir/$variant.diff"; then
    echo "$variant: the world differs from the quiet run's"
    head -40 "$dir/$variant.diff"
    exit 1
fi
echo "$variant: the same world at every census as the quiet sitting's"
