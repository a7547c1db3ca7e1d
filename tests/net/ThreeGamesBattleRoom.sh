#!/bin/sh
# Three headless games on loopback meet on the local network and play a battle room (game type 1)
# through the front end: the host makes the room, two guests join it, each takes a general of the
# battle in the room's picker, all get ready and the host starts. The computer plays every side on
# every station until the battle ends; the three must report the same result, the same owner of
# every city and the same generals in them. Usage: ThreeGamesBattleRoom.sh KARDOL MAKE_DEMO
set -u
game="$1"
make_demo="$2"
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "keeping $dir" || trap 'rm -rf "$dir"' EXIT
base=$((23000 + ($$ % 3000) * 3))
stations="HOSTPC GUESTA GUESTB"

run() { # name address script
    (cd "$dir/$1/game" &&
        XDG_RUNTIME_DIR="$dir/$1/run" KARDOL_REGISTRY="$dir/$1/registry.ini" KARDOL_HEADLESS=1 \
            SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KARDOL_LOOPBACK_ONLY=1 KARDOL_NET_AUTOPLAY=1 \
            KARDOL_COMPUTER_NAME="$1" KARDOL_BIND_ADDRESS="$2" KARDOL_LAN_GROUP=127.0.0.1 \
            KARDOL_LAN_PORT=$base KARDOL_LAN_REPLY_PORT=$((base + 1)) KARDOL_ROOM_PORT=$((base + 2)) \
            KARDOL_DUMP="$dir/$1/last.bmp" KARDOL_NET_REPORT="$dir/$1/report.txt" \
            KARDOL_INPUT="$3" timeout 220 "$game" >"$dir/$1/out.txt" 2>&1)
    echo $? >"$dir/$1/rc"
}

# "NETWORK PLAY", "LOCAL NETWORK"; the host: "NEW ROOM", the battle room type, "CREATE"; the guests:
# the room's row of the room list. In the room each takes the general of its own row of the
# picker's first column (the battle's three kingdoms), "READY"; the host "START" once all three
# are ready. A station still in the battle after 150 s closes then and fails below.
front="await scene=0;300ms:click 400,410;await net=71;300ms:click 400,340;await net=11"
pick() { # picker row
    echo "await net=32;1500ms:click 505,$((384 + 32 * $1));2500ms:click 340,397"
}
host="$front;300ms:click 520,565;await net=21;300ms:click 350,258;800ms:click 320,410;$(pick 0)"
host="$host;await ready=3;1000ms:click 286,397;await net=102;150000ms:close"
guesta="$front;await rooms=1;500ms:click 18,83;$(pick 1);await net=102;150000ms:close"
guestb="$front;await rooms=1;2500ms:click 18,83;$(pick 2);await net=102;150000ms:close"

for who in $stations; do
    mkdir -p "$dir/$who/run" "$dir/$who/game"
    echo 1 >"$dir/$who/rc"
    (cd "$dir/$who/game" && "$make_demo" . >/dev/null) || exit 1
done
run HOSTPC 127.0.0.1 "$host" &
sleep 1
run GUESTA 127.0.0.2 "$guesta" &
sleep 4
run GUESTB 127.0.0.3 "$guestb" &
wait

status=0
for who in $stations; do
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
# The room that was set up: the battle room of the first battle, each station its own general.
report=$(cat "$dir/HOSTPC/report.txt")
echo "host: $report"
case "$report" in
*"stage=100 type=1 "*"choices=1,2,3,0,"*) ;;
*)
    echo "not the room that was set up"
    exit 1
    ;;
esac
for line in "battle start:" "stage result:" "city owners:" "city generals:"; do
    a=$(grep "^$line" "$dir/HOSTPC/out.txt")
    echo "host:   $a"
    if [ -z "$a" ]; then
        echo "the host has no \"$line\" line"
        exit 1
    fi
    for who in GUESTA GUESTB; do
        b=$(grep "^$line" "$dir/$who/out.txt")
        echo "$who: $b"
        if [ "$a" != "$b" ]; then
            echo "$who differs from the host"
            exit 1
        fi
    done
done
case "$(grep '^stage result:' "$dir/HOSTPC/out.txt")" in
*none*)
    echo "the battle did not end"
    exit 1
    ;;
esac
echo "three stations play the battle room's battle to its end"
