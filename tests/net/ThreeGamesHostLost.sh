#!/bin/sh
# Three headless games on loopback play a battle room as ThreeGamesBattleRoom.sh sets it up, and the
# host goes during the battle: its process is killed some seconds in ("battle") or as its opening
# speech starts ("speech"), or its player leaves by MENU, LEAVE GAME, YES ("menu"). The two guests
# must agree on the new host (after the watch's frame counts when the host is killed, at once when
# it said it leaves), and play on alike under it.
# What this checks of the end is the time limit only: the new host brings it forward (end_days), so
# the battle ends with nobody winning and every station is told defeat. The demo's battle room does
# not come to a kingdom's fall within a run's time; ThreeGamesHostLostToTheFall.sh plays a battle room
# made for it to a kingdom's fall after a hand-over, a winner told victory and a loser defeat (and
# LoneSideTeamGame.AfterTheHostGoesTheNewHostEndsTheBattleOverThePlayersThatRemain tests the checks).
# Usage: ThreeGamesHostLost.sh KARDOL MAKE_DEMO battle|speech|menu
set -u
game="$1"
make_demo="$2"
when="${3:-battle}"
base=$((14000 + ($$ % 3000) * 3))
end_days=2
. "$(dirname "$0")/LoopbackGames.sh"

# The host's steps once its battle runs: killed from outside after `after` seconds, or its player's
# MENU (bottom left), LEAVE GAME and YES; then back in the lobby it closes.
leave=""
case "$when" in
battle) after=12 ;;
speech) after=0 ;;
menu)
    after=
    leave="12000ms:click 30,570;13500ms:click 400,341;15000ms:click 325,346;await scene=200;1000ms:close"
    ;;
*)
    echo "battle, speech or menu, not $when"
    exit 2
    ;;
esac

host="$front;$new_battle_room;$(pick 0);await ready=3;1000ms:click 286,397;await net=102;${leave:-150000ms:close}"
guest() { # name picker-row delay
    echo "$front;await rooms=1;$3:click 18,83;$(pick $2);await net=102;150000ms:close"
}

play_host_going "$host" "$(guest GUESTA 1 500ms)" "$(guest GUESTB 2 6000ms)"

check_stations GUESTA GUESTB
for who in GUESTA GUESTB; do
    echo "$who:"
    grep '^host watch:' "$dir/$who/out.txt" || true
    m=$(grep -m1 '^host watch: elected' "$dir/$who/out.txt" | sed 's/.* after \([0-9]*\) frames.*/\1/')
    if [ "$when" = menu ]; then
        # Told by the host: the election comes before the watch would even find it unreachable.
        if [ -z "$m" ] || [ "$m" -gt 90 ]; then
            echo "$who did not elect a new host at once when the host left"
            exit 1
        fi
        if grep -q '^host watch: host unreachable' "$dir/$who/out.txt"; then
            echo "$who waited for the heartbeat of a host that said it left"
            exit 1
        fi
        continue
    fi
    # The watch checks every 101 frames: unreachable once the balance is below -90, the election
    # below -360. The check that first sees the host silent may still reset a balance of -6..-89 to 0,
    # so the counts may run 89 frames beyond the thresholds plus the check's period. The balance the
    # host's last heartbeat left may lie below 0 too (a loaded host beats slower than its guests count
    # frames), though not below -90, or the host would have been found unreachable while it was there:
    # the counts of silent frames may fall short of the thresholds by up to 89.
    n=$(grep -m1 '^host watch: host unreachable' "$dir/$who/out.txt" | sed 's/.* after \([0-9]*\) frames.*/\1/')
    if [ -z "$m" ] || [ "$m" -le 270 ] || [ "$m" -gt 560 ]; then
        echo "$who did not elect a new host within the watch's frame counts"
        exit 1
    fi
    # The notice's window (a balance of -90 down to -179) is narrower than the 101 frames between
    # checks, so a check may step over it and the election come without it.
    if [ -n "$n" ] && { [ "$n" -le 0 ] || [ "$n" -gt 290 ]; }; then
        echo "$who did not find the host unreachable within the watch's frame counts"
        exit 1
    fi
done
# Both elect the first guest to join (the smallest peer id after the host's).
first=$(first_joiner HOSTPC GUESTA GUESTB)
echo "first to join: ${first:-unknown}"
for who in GUESTA GUESTB; do
    case "$(grep -m1 '^host watch: elected' "$dir/$who/out.txt")" in
    *"\"${first:-?}\""*) ;;
    *)
        echo "$who did not elect the first guest to join as the new host"
        exit 1
        ;;
    esac
done
for line in "battle start:" "stage result:" "city owners:" "city generals:" "field generals:"; do
    same "$line" "the guests do not play the battle alike" GUESTA GUESTB
done
check_ended GUESTA
check_own_outcome GUESTA 2
check_own_outcome GUESTB 3
echo "the guests carry the battle to its time limit without the host ($when)"
