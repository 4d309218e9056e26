#!/bin/bash
# Runs a command on an X server of its own:
#
#   with-x.sh [--wm] [--timeout SECONDS] -- command [args...]
#
# Starts Xvfb on a display number that no other server uses (the server
# picks a free one), with --wm also the openbox window manager (set up by
# openbox-rc.xml beside this script, nothing from the user's home) and waits
# until it manages the screen. The command runs with DISPLAY set and Qt on
# its xcb platform; its exit status is the script's. Whatever happens (the
# command fails, the script is interrupted), the window manager and the
# server are stopped and the script's temporary folder is removed. The
# manager's process number is in QM_TEST_WM_PID (a test may stop it a
# moment, as a loaded machine holds it). With
# --timeout the command is stopped after that many seconds (status 124):
# set it below the time a test runner allows, since a runner that kills
# the script outright leaves the servers and the folder behind.
set -u

usage="usage: with-x.sh [--wm] [--timeout SECONDS] -- command [args...]"
wm=0
limit=""
while [ $# -gt 0 ]; do
    case "$1" in
    --wm) wm=1; shift ;;
    --timeout) limit="${2:-}"; shift 2 || { echo "$usage" >&2; exit 2; } ;;
    --) shift; break ;;
    *) echo "with-x.sh: unknown option '$1'" >&2; exit 2 ;;
    esac
done
if [ $# -eq 0 ] || ! [[ "$limit" =~ ^[0-9]*$ ]]; then
    echo "$usage" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/with-x.XXXXXX") || exit 1
xvfb_pid=""
wm_pid=""
cmd_pid=""

# shellcheck disable=SC2317 # called by the trap
stop() {
    for pid in $cmd_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null # (a test may have stopped the window manager)
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Ends the script with a message and the logs of the servers started.
fail() {
    echo "with-x.sh: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] || continue
        echo "---- $(basename "$log")" >&2
        tail -n 30 "$log" >&2
    done
    exit 1
}

# The server writes its display number to the pipe once it accepts
# connections; it closes the pipe without a number when it cannot start.
# No key repeats: a stroke held down while the machine is busy stays one.
mkfifo "$work/displayfd" || fail "cannot make a pipe in $work"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac -noreset -r \
    3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 30 display <"$work/displayfd"
[[ "$display" =~ ^[0-9]+$ ]] || fail "Xvfb did not start"
export DISPLAY=":$display"

if [ "$wm" = 1 ]; then
    # The window manager's own files (caches, sessions) go to the temporary
    # folder, and it reads no settings but those given.
    mkdir -p "$work/home"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" \
        XDG_DATA_HOME="$work/home/data" \
        openbox --sm-disable --config-file "$here/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # It manages the screen once it has announced itself on the root window.
    deadline=$((SECONDS + 20))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        kill -0 "$wm_pid" 2>/dev/null || { wait "$wm_pid"; wm_pid=""; fail "openbox ended at its start"; }
        [ "$SECONDS" -lt "$deadline" ] || fail "openbox did not manage the screen within 20 s"
        sleep 0.05
    done
    export QM_TEST_WM_PID="$wm_pid"
fi

export QT_QPA_PLATFORM=xcb
# No session bus: the program on this server talks to no desktop services
# of the user's (nor starts a bus of its own for the display).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
# A runtime folder of the run's own unless the caller gave one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -m 700 "$work/run"
    export XDG_RUNTIME_DIR="$work/run"
fi
# The command runs in the background so that a signal reaches the traps
# at once; they stop it with the servers.
if [ -n "$limit" ]; then
    timeout --kill-after=10 "$limit" "$@" &
else
    "$@" &
fi
cmd_pid=$!
wait "$cmd_pid"
status=$?
cmd_pid=""
[ -n "$limit" ] && [ "$status" = 124 ] && echo "with-x.sh: the command was stopped after $limit s" >&2
exit "$status"
