# Headless games on loopback that meet on the local network (the group is the host's 127.0.0.1),
# each in a demo folder of its own and played by scripted input; sourced by the network run
# scripts. The caller sets game, make_demo and base (the first of three ports), and may set end_days:
# the host then ends the battle by its time limit once that many days have passed (a battle whose
# sides all stand runs for months); and demo_options, make_demo's options for the stations' folder.
#
# What the scripts wait for is the game's own progress (its marks, frames counted in a battle, a
# station that closes when its battle ends), so a loaded machine only makes a run longer. Each
# station still has one limit on the clock, for a station that hangs: it is stopped once the run
# has taken all but `reserve` seconds of the test's own limit (KARDOL_TEST_TIMEOUT, the ctest
# entry's TIMEOUT), which leaves time to stop it and to say which station it was.
test_limit=${KARDOL_TEST_TIMEOUT:-450}
reserve=30
deadline=$(($(date +%s) + test_limit - reserve))
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "keeping $dir" || trap 'rm -rf "$dir"' EXIT

# "NETWORK PLAY", "LOCAL NETWORK": each station waits for the screen or the session state before
# it acts ("await", the game's script marks), as a fixed clock loses clicks on a loaded machine.
front="await scene=0;300ms:click 400,410;await net=71;300ms:click 400,340;await net=11"

# A battle room's steps: the host's "NEW ROOM", the battle room type and "CREATE"; in the room, the
# general of the picker's row (its first column lists the battle's kingdoms) and "READY".
new_battle_room="300ms:click 520,565;await net=21;300ms:click 350,258;800ms:click 320,410"
pick() { # picker row
    echo "await net=32;1500ms:click 505,$((384 + 32 * $1));2500ms:click 340,397"
}

# A demo folder for each named station: written once, copied for each.
make_stations() {
    mkdir -p "$dir/demo"
    (cd "$dir/demo" && "$make_demo" ${demo_options:-} . >/dev/null) || exit 1
    for who in "$@"; do
        mkdir -p "$dir/$who/run"
        echo 1 >"$dir/$who/rc"
        cp -R "$dir/demo" "$dir/$who/game" || exit 1
    done
}

# Starts the named station's game with the station's process id in its folder, so that it can be
# killed, and waits for it; its exit status goes to the folder's "rc". The run's seed is pinned, so
# that a room opened in it draws the seed, and grows the map, that it always did.
run() { # name address script
    (cd "$dir/$1/game" && exec env XDG_RUNTIME_DIR="$dir/$1/run" KARDOL_REGISTRY="$dir/$1/registry.ini" \
        KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_LOOPBACK_ONLY=1 \
        KARDOL_NET_AUTOPLAY=1 KARDOL_COMPUTER_NAME="$1" KARDOL_BIND_ADDRESS="$2" KARDOL_LAN_GROUP=127.0.0.1 \
        KARDOL_LAN_PORT=$base KARDOL_LAN_REPLY_PORT=$((base + 1)) KARDOL_ROOM_PORT=$((base + 2)) \
        KARDOL_DUMP="$dir/$1/last.bmp" KARDOL_NET_REPORT="$dir/$1/report.txt" KARDOL_INPUT="$3" \
        KARDOL_NET_AUTOPLAY_DAYS="${end_days:-0}" KARDOL_SEED=0 \
        "$game" >"$dir/$1/out.txt" 2>&1) &
    pid=$!
    echo $pid >"$dir/$1/pid"
    backstop "$1" $pid &
    wait $pid
    echo $? >"$dir/$1/rc"
    wait
}

# The station's limit on the clock: past the run's deadline its game is asked to close (a station
# in its battle then reports its cities, the result "none"), and killed if it has not within ten
# seconds. The station's "stopped" says so.
backstop() { # name pid
    while kill -0 "$2" 2>/dev/null; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "$1 was still running $((test_limit - reserve)) s into the run and was stopped" >"$dir/$1/stopped"
            kill -TERM "$2" 2>/dev/null
            for _ in 1 2 3 4 5 6 7 8 9 10; do
                sleep 1
                kill -0 "$2" 2>/dev/null || return 0
            done
            kill -KILL "$2" 2>/dev/null
            return 0
        fi
        sleep 1
    done
}

# Not yet started, or its game still runs.
running() { # name
    [ ! -s "$dir/$1/pid" ] || kill -0 "$(cat "$dir/$1/pid")" 2>/dev/null
}

# The station's line when its backstop stopped it, else nothing.
stopped() { # name
    cat "$dir/$1/stopped" 2>/dev/null
}

kill_station() { # name
    [ -s "$dir/$1/pid" ] && kill -KILL "$(cat "$dir/$1/pid")" 2>/dev/null
}

# Every named station ended cleanly after reaching the battle start, else the script fails.
check_stations() {
    status=0
    for who in "$@"; do
        rc=$(cat "$dir/$who/rc")
        if [ -n "$(stopped "$who")" ]; then
            stopped "$who"
            tail -20 "$dir/$who/out.txt"
            status=1
        elif [ "$rc" -ne 0 ]; then
            echo "$who ended with $rc"
            tail -20 "$dir/$who/out.txt"
            status=1
        fi
        if [ ! -s "$dir/$who/report.txt" ]; then
            echo "$who did not reach the battle start"
            tail -20 "$dir/$who/game/Error.lst" 2>/dev/null
            status=1
        fi
    done
    [ $status -eq 0 ] || exit 1
}

# first_joiner HOST A B: the guest that joined the host's room first, by the kingdom of the report's
# second slot (A takes the picker's second row, kingdom 2; B the third, kingdom 3). A loaded machine
# may start A late enough for B to join first.
first_joiner() {
    case "$(cat "$dir/$1/report.txt")" in
    *"choices=1,2,"*) echo "$2" ;;
    *"choices=1,3,"*) echo "$3" ;;
    esac
}

# same LINE MESSAGE HOST OTHER...: the line that starts with LINE is there on the host and alike on
# the others (the host's is left in $a), else the script fails with MESSAGE.
same() {
    line="$1"
    message="$2"
    shift 2
    a=$(grep "^$line" "$dir/$1/out.txt")
    echo "$1: $a"
    if [ -z "$a" ]; then
        echo "$message"
        exit 1
    fi
    shift
    for who in "$@"; do
        b=$(grep "^$line" "$dir/$who/out.txt")
        echo "$who: $b"
        if [ "$a" != "$b" ]; then
            echo "$message"
            exit 1
        fi
    done
}

# The host's stage result names an end, not "none".
check_ended() {
    case "$(grep '^stage result:' "$dir/$1/out.txt")" in
    *none*)
        echo "the battle did not end"
        exit 1
        ;;
    esac
}

# check_own_outcome STATION SIDE: the station played the kingdom SIDE and was told its own end: a
# team game's result is victory (5) when its own kingdom won and defeat (4) otherwise.
check_own_outcome() {
    line=$(grep '^own side:' "$dir/$1/out.txt")
    echo "$1: $line"
    set -- "$1" "$2" $(echo "$line" | sed 's/^own side: \([0-9-]*\) result \([0-9-]*\) teams:\(.*\)$/\1 \2 \3/')
    if [ "$#" -lt 4 ] || [ "$3" != "$2" ]; then
        echo "$1 does not play its own kingdom $2"
        exit 1
    fi
    station=$1
    side=$3
    result=$4
    shift 4
    won=
    for k in "$@"; do
        case "$k" in "$side":*) won=${k##*:} ;; esac
    done
    if { [ "$won" = 1 ] && [ "$result" != 5 ]; } || { [ "$won" != 1 ] && [ "$result" != 4 ]; }; then
        echo "$station is told $result while its kingdom's end is ${won:-none}"
        exit 1
    fi
}

# The host's player leaves by MENU (bottom left), LEAVE GAME and YES 200 frames into the battle, just
# after its opening speech and before a time limit brought forward two days on ends it (some 360
# frames in); back in the lobby it closes.
leave_by_menu="200:click 30,570;238:click 400,341;275:click 325,346;await scene=200;1000ms:close"

# The host's step that marks the frame of its battle at which play_host_going kills it: the host
# dumps its frame there, and the kill follows the dump.
going() { # frames after the battle's start
    echo "$1:dump $dir/HOSTPC/going.bmp"
}

# The host and two guests start (guest B joins some seconds after guest A); once the host's battle
# runs it goes: killed from outside as it starts (`after` 0) or once its script's going step has
# dumped (`after` its frames), or, with `after` empty, by its own script's menu steps, after which
# it must have left its battle unended and closed by itself. Returns when every station has ended.
play_host_going() { # host-script guest-A-script guest-B-script
    make_stations HOSTPC GUESTA GUESTB
    run HOSTPC 127.0.0.1 "$1" &
    sleep 1
    run GUESTA 127.0.0.2 "$2" &
    sleep 4
    run GUESTB 127.0.0.3 "$3" &
    # The host's report is written as its battle starts.
    while [ ! -s "$dir/HOSTPC/report.txt" ] && running HOSTPC; do
        sleep 0.2
    done
    if [ ! -s "$dir/HOSTPC/report.txt" ]; then
        echo "the host did not reach the battle start"
        stopped HOSTPC
        tail -20 "$dir/HOSTPC/out.txt"
        for who in HOSTPC GUESTA GUESTB; do kill_station $who; done
        wait
        exit 1
    fi
    if [ "$after" = 0 ]; then
        kill_station HOSTPC
        echo "host killed as its battle started"
    elif [ -n "$after" ]; then
        # The dump's census is written after its picture.
        while [ ! -s "$dir/HOSTPC/going.bmp.txt" ] && running HOSTPC; do
            sleep 0.2
        done
        if ! kill_station HOSTPC; then
            echo "the host ended before its battle's frame $after"
            stopped HOSTPC
            tail -20 "$dir/HOSTPC/out.txt"
            for who in GUESTA GUESTB; do kill_station $who; done
            wait
            exit 1
        fi
        echo "host killed $after frames after its battle started"
    else
        while running HOSTPC; do
            sleep 0.2
        done
        if [ -n "$(stopped HOSTPC)" ] || ! grep -q '^stage result: none' "$dir/HOSTPC/out.txt"; then
            echo "the host did not leave by its menu"
            stopped HOSTPC
            grep '^stage result:' "$dir/HOSTPC/out.txt"
            for who in GUESTA GUESTB; do kill_station $who; done
            wait
            exit 1
        fi
    fi
    wait
}
