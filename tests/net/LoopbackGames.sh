# Headless games on loopback that meet on the local network (the group is the host's 127.0.0.1),
# each in a demo folder of its own and played by scripted input; sourced by the network run
# scripts. The caller sets game, make_demo and base (the first of three ports), and may set end_days:
# the host then ends the battle by its time limit once that many days have passed (a battle whose
# sides all stand runs for months); demo_options, make_demo's options for the stations' folder; and
# run_limit, the seconds after which a station still running is stopped (220).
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

run() { # name address script
    (cd "$dir/$1/game" &&
        XDG_RUNTIME_DIR="$dir/$1/run" KARDOL_REGISTRY="$dir/$1/registry.ini" KARDOL_HEADLESS=1 \
            SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_LOOPBACK_ONLY=1 KARDOL_NET_AUTOPLAY=1 \
            KARDOL_COMPUTER_NAME="$1" KARDOL_BIND_ADDRESS="$2" KARDOL_LAN_GROUP=127.0.0.1 \
            KARDOL_LAN_PORT=$base KARDOL_LAN_REPLY_PORT=$((base + 1)) KARDOL_ROOM_PORT=$((base + 2)) \
            KARDOL_DUMP="$dir/$1/last.bmp" KARDOL_NET_REPORT="$dir/$1/report.txt" \
            KARDOL_NET_AUTOPLAY_DAYS="${end_days:-0}" KARDOL_INPUT="$3" timeout "${run_limit:-220}" "$game" >"$dir/$1/out.txt" 2>&1)
    echo $? >"$dir/$1/rc"
}

# As run, with the game's own process id in the station's folder, so that it can be killed.
run_killable() { # name address script
    (cd "$dir/$1/game" && exec env XDG_RUNTIME_DIR="$dir/$1/run" KARDOL_REGISTRY="$dir/$1/registry.ini" \
        KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_LOOPBACK_ONLY=1 \
        KARDOL_NET_AUTOPLAY=1 KARDOL_COMPUTER_NAME="$1" KARDOL_BIND_ADDRESS="$2" KARDOL_LAN_GROUP=127.0.0.1 \
        KARDOL_LAN_PORT=$base KARDOL_LAN_REPLY_PORT=$((base + 1)) KARDOL_ROOM_PORT=$((base + 2)) \
        KARDOL_DUMP="$dir/$1/last.bmp" KARDOL_NET_REPORT="$dir/$1/report.txt" KARDOL_INPUT="$3" \
        KARDOL_NET_AUTOPLAY_DAYS="${end_days:-0}" \
        "$game" >"$dir/$1/out.txt" 2>&1) &
    echo $! >"$dir/$1/pid"
    wait $!
    echo $? >"$dir/$1/rc"
}

kill_station() { # name
    [ -s "$dir/$1/pid" ] && kill -KILL "$(cat "$dir/$1/pid")" 2>/dev/null
}

# Every named station ended cleanly after reaching the battle start, else the script fails.
check_stations() {
    status=0
    for who in "$@"; do
        rc=$(cat "$dir/$who/rc")
        if [ "$rc" -ne 0 ]; then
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

# The host and two guests start (guest B joins some seconds after guest A); once the host's battle
# runs it goes: killed from outside after `after` seconds, or, with `after` empty, by its own script's
# menu steps, after which it must have closed within a minute. Returns when every station has ended.
play_host_going() { # host-script guest-A-script guest-B-script
    make_stations HOSTPC GUESTA GUESTB
    run_killable HOSTPC 127.0.0.1 "$1" &
    sleep 1
    run GUESTA 127.0.0.2 "$2" &
    sleep 4
    run GUESTB 127.0.0.3 "$3" &
    # The host's report is written as its battle starts.
    for _ in $(seq 1 900); do
        [ -s "$dir/HOSTPC/report.txt" ] && break
        sleep 0.2
    done
    if [ ! -s "$dir/HOSTPC/report.txt" ]; then
        echo "the host did not reach the battle start"
        kill_station HOSTPC
        wait
        exit 1
    fi
    if [ -n "$after" ]; then
        sleep "$after"
        kill_station HOSTPC
        echo "host killed $after s after its battle started"
    else
        for _ in $(seq 1 300); do
            kill -0 "$(cat "$dir/HOSTPC/pid")" 2>/dev/null || break
            sleep 0.2
        done
        if kill_station HOSTPC; then
            echo "the host did not leave by its menu"
            wait
            exit 1
        fi
    fi
    wait
}
