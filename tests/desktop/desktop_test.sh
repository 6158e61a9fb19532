#!/usr/bin/env bash
# usage: desktop_test.sh BUILD_FOLDER
# Installs the program and works it as an operator would, on an X server with a window manager and a tray.
# If RK3100_SCREENSHOTS names a folder, pictures of the screen are left there.
set -euo pipefail

build=$(realpath "$1")
jobs=$(realpath "$(dirname "$0")/../../examples/jobs")
work=$(mktemp -d)
shop=$work/shop
paper=$shop/sim/paper.txt
export HOME=$work XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1

stop() {
    local status=$?
    [[ $status -eq 0 ]] || { picture failure; cat "$shop/errorLog.txt"; } || true
    kill -KILL ${program:-} ${second:-} 2>/dev/null || true
    kill -CONT ${simulator:-} 2>/dev/null || true
    kill $(jobs -p) 2>/dev/null || true
    wait
    rm -rf "$work"
}
trap stop EXIT

await() {
    local deadline=$((SECONDS + 90))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || { echo "Gave up waiting for: $*" >&2; return 1; }
        sleep 0.1
    done
}

not() { ! "$@"; }
check() { "$@" || { echo "Failed: $*" >&2; return 1; }; }
picture() { [[ -z ${RK3100_SCREENSHOTS:-} ]] || { sleep 1; mkdir -p "$RK3100_SCREENSHOTS"; import -window root "$RK3100_SCREENSHOTS/desktop-$1.png"; }; }
window() { xdotool search --onlyvisible --name "^$1\$"; }
has_focus() { [[ $(xdotool getactivewindow getwindowname) == "$1" ]]; }
tray_icon() { xwininfo -name panel -tree | awk '/"rk3100":/ { print $1; found = 1 } END { exit !found }'; }

# The menu has no name. It is the one tall window that bypasses the window manager.
menu_is_open() {
    for id in $(xdotool search --onlyvisible --class rk3100); do
        [[ $(xwininfo -id "$id") =~ Height:\ [0-9]{3}.*Redirect\ State:\ yes ]] && return
    done
    return 1
}

# Opens the tray icon's menu, once the program has settled enough to show it, and presses the keys there.
from_tray_menu() {
    await eval 'menu_is_open || { xdotool mousemove --window "$(tray_icon)" 10 10 click 3; sleep 0.5; menu_is_open; }'
    xdotool key --delay 100 "$@"
}

answer_box() {
    await has_focus RK3100
    xdotool key "$1"
    await not window RK3100
}

# For a box that another may follow at once.
answer_this_box() {
    local id
    id=$(xdotool getactivewindow)
    xdotool key "$1"
    await not xwininfo -id "$id"
}

# The window's place and size without its frame, then the frame's left, right, top and bottom.
geometry() {
    local id
    id=$(window "$1") || return
    xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%d %d %d %d ", x, y, w, h }'
    xprop -id "$id" _NET_FRAME_EXTENTS | tr -d , | awk 'NF == 6 { print $3, $4, $5, $6 }'
}

# The window's frame lies wholly on the screen, and clear of the tray panel in its top left corner.
on_screen() {
    local x y width height left right top bottom
    read -r x y width height left right top bottom < <(geometry "$1")
    [[ -n $bottom ]] || return
    ((x - left >= 0 && y - top >= 0 && x + width + right <= 1280 && y + height + bottom <= 800)) || return
    ((x - left >= 120 || y - top >= 32))
}

# The window's frame has its middle in the middle of the screen, give or take a few pixels.
centred() {
    local x y width height left right top bottom
    read -r x y width height left right top bottom < <(geometry "$1")
    [[ -n $bottom ]] || return
    local dx=$((x - left + x + width + right - 1280)) dy=$((y - top + y + height + bottom - 800))
    ((dx * dx <= 36 && dy * dy <= 36))
}

# Drags the window by its title bar as far to the right, as the operator would. The window manager takes the first
# step for the start of a drag.
drag_right() {
    local x y width height left right top bottom
    read -r x y width height left right top bottom < <(geometry "$1")
    xdotool mousemove $((x + 50)) $((y - top / 2)) mousedown 1 mousemove_relative 10 0 sleep 0.2 \
        mousemove_relative $(($2 - 10)) 0 sleep 0.2 mouseup 1
}
is_at() { [[ $(geometry "$1" | cut -d' ' -f1) == "$2" ]]; }
# A press is lost while the menu that opened the window still holds the pointer, so a drag that did not take is tried
# again. One that takes and is undone fails as often.
dragged_to() {
    drag_right "$1" $(($2 - $(geometry "$1" | cut -d' ' -f1)))
    sleep 0.5
    is_at "$1" "$2"
}

look_of_main_window() { import -window "$(window 'eKASA PX3100')" -crop 100%x40%+0+70 -format '%#' info:; }
shows_other_than() { [[ $(look_of_main_window) != "$1" ]]; }
is_ready() { tray_icon && not window 'eKASA PX3100'; }
is_running() { kill -0 "$1"; }

start_desktop() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    await test -s "$work/display"
    export DISPLAY=:$(<"$work/display")
    openbox >/dev/null 2>&1 &
    await xdotool get_num_desktops
    start_tray
}

start_tray() {
    trayer --edge top --align left --widthtype pixel --width 120 --height 32 >/dev/null 2>&1 &
    tray=$!
    await window panel
}

# The folder is moved after the installation, since nothing in it may depend on where it stands.
install_program() {
    cmake --install "$build" --prefix "$work/installed" >/dev/null
    check not compgen -G "$work/installed/rk3100-*"
    mv "$work/installed" "$shop"
    mkfifo "$work/control"
    "$build/bin/rk3100-sim" "$shop" <>"$work/control" >"$work/simulator" &
    simulator=$!
    await grep -qx ready "$work/simulator"
    sed -i 's/^\[GENERAL\].*/&\nbillDelete=1\nwebInfoDate=99999/' "$shop/config.ini"
    echo 'echo started >>starts.txt' >"$shop/startApp.bat"
}

start_program() {
    "$shop/rk3100" &
    program=$!
    await has_focus RK3100
    picture start-notice
    await centred RK3100
    answer_box Return  # The notice that comes with a PX2100.
    await is_ready
}

sell() {
    cp "$jobs/receipt.txt" "$work/job"
    mv "$work/job" "$shop/blocek.txt"
    await not test -e "$shop/blocek.txt"
}

start_desktop
install_program

echo "It starts into the tray, and drops a job left from before"
cp "$jobs/refund.txt" "$shop/blocek.txt"
start_program
check not test -e "$shop/blocek.txt"
check test -s "$shop/sendEmail.bat" -a -s "$shop/CHDU3100_FW/CHDU3100_FWUPD.bat"

# A start that does not serve ends with 1, as a console does.
ended_with_one() {
    local status=0
    wait "$1" || status=$?
    check test "$status" = 1
}

echo "A second instance touches nothing, brings the first one's window back and ends with 1"
"$shop/rk3100" &
second=$!
await has_focus RK3100
picture second-instance
answer_box Return
ended_with_one "$second"
await has_focus 'eKASA PX3100'
check test "$(<"$shop/starts.txt")" = started

echo "So does one started from another session or from none, and a console, though neither can reach the first one"
for session in "XDG_RUNTIME_DIR=$work/other" "--unset=XDG_RUNTIME_DIR"; do
    env "$session" "$shop/rk3100" &
    second=$!
    await has_focus RK3100
    picture "other-session-${session%%=*}"
    await centred RK3100
    answer_box Return
    ended_with_one "$second"
done
cp "$build/bin/rk3100-console" "$shop"
status=0
console=$("$shop/rk3100-console" 2>/dev/null) || status=$?
rm "$shop/rk3100-console"
check test "$status:$console" = "1:notice: Aplikácia je už spustená"
check test "$(<"$shop/starts.txt")" = started

echo "A second instance ends when asked to while its notice waits, also one started to ignore that"
(trap '' TERM && exec "$shop/rk3100") &
second=$!
await has_focus RK3100
kill -TERM "$second"
await not is_running "$second"
ended_with_one "$second"

echo "It takes a job and shows its figures"
before=$(look_of_main_window)
sell
check test "$(grep -c '^UID: ' "$paper")" = 1
await shows_other_than "$before"
picture figures

echo "The window manager's close command only sends it to the tray"
xdotool key alt+F4
await is_ready

echo "When the tray goes away, the window that was hidden there comes back"
kill "$tray"
wait "$tray" || true
await window 'eKASA PX3100'
picture tray-gone
start_tray

echo "After the main window was shown and sent back, a form opens wholly on the screen"
xdotool mousemove --window "$(tray_icon)" 10 10 click 1
await window 'eKASA PX3100'
xdotool key alt+F4
await is_ready
from_tray_menu Up Up Up Up Up Right Down Return
await on_screen 'Hotovostné operácie'
picture withdrawal

echo "The operator drags it partly past the screen's edge, and there it stays"
read -r _ _ width _ < <(geometry 'Hotovostné operácie')
await dragged_to 'Hotovostné operácie' $((1280 - width / 2))
sleep 1  # It used to jump back to the middle within a third of a second.
check is_at 'Hotovostné operácie' $((1280 - width / 2))
picture dragged
xdotool key Escape
await not window 'Hotovostné operácie'

echo "It makes a daily closure from the tray menu"
from_tray_menu Up Up Up Up Up Up Right
picture menu
xdotool key Return
await has_focus RK3100
await on_screen RK3100
picture question
answer_box alt+o
await grep -q DENN "$paper"

echo "It closes cleanly and saves its settings"
from_tray_menu Up Up Return
answer_box alt+o
await not is_running "$program"
wait "$program"
check grep -q canCloseMessage "$shop/config.ini"
check not test -s "$shop/errorLog.txt"

# Starts the program and answers the notice that comes with a PX2100, for a start that asks the operator more.
start_to_question() {
    "$shop/rk3100" &
    program=$!
    await has_focus RK3100
    answer_this_box Return
    await has_focus RK3100
}

# Whether the marker keeps a job under way; it keeps the last closure too.
marks_a_job() {
    grep -qs '^\[FILE ' "$shop/pending.ini"
}

# Starts the program, hands it a sale, and kills it while eKasa holds the sale's request unanswered.
kill_in_exchange() {
    start_program
    cp "$jobs/receipt.txt" "$work/job"
    mv "$work/job" "$shop/blocek.txt"
    deadline=$((SECONDS + 90))
    until marks_a_job; do ((SECONDS < deadline)) || exit 1; done
    kill -STOP "$simulator"  # The request stays unanswered.
    kill -KILL "$program"
    wait "$program" || true
    kill -CONT "$simulator"
}

# The window system may tell a frame smaller than the box while the window manager frames it, so a box was at times
# put with its frame's corner in the middle: a few rounds give that a chance to show.
echo "Killed while eKasa has its sale, it asks at the next start to print the sale, and says that it stands"
for round in 1 2 3; do
    kill_in_exchange
    if ((round == 1)); then
        echo "A request to end while it asks to print the sale ends it at once, and the next start asks again"
        start_to_question
        kill -TERM "$program"
        await not is_running "$program"
        wait "$program"
        check marks_a_job
    fi
    start_to_question
    picture print-question
    await centred RK3100
    answer_this_box Return
    await has_focus RK3100
    picture stands-notice
    await centred RK3100
    answer_box Return
    await is_ready
    check test "$(grep -c '^UID: ' "$paper")" = $((round + 1))
    from_tray_menu Up Up Return
    answer_box alt+o
    await not is_running "$program"
    wait "$program"
done

# Has the simulators take the line, and waits for their answer.
simulate() {
    local answers
    answers=$(wc -l <"$work/simulator")
    echo "$1" >"$work/control"
    await eval '(($(wc -l <"$work/simulator") > answers))'  # Counted anew at each look.
}

echo "A request to end while it asks whether to try the CHDU again ends it at once, and the next start settles the sale"
start_program
simulate 'chdu refuse'
sent=$(ls "$shop/sim/ekasa" | wc -l)
printed=$(grep -c '^UID: ' "$paper")
cp "$jobs/receipt.txt" "$work/job"
mv "$work/job" "$shop/blocek.txt"
await has_focus RK3100
picture chdu-question
kill -TERM "$program"
await not is_running "$program"
wait "$program"
check marks_a_job
check test -e "$shop/blocek.txt"
check test "$(ls "$shop/sim/ekasa" | wc -l)" = $((sent + 1))
simulate 'chdu accept'
start_to_question
picture chdu-print-question
answer_this_box Return  # The CHDU has taken the record now; print the sale.
await has_focus RK3100
picture chdu-stands-notice
answer_box Return
await is_ready
check not marks_a_job
check not test -e "$shop/blocek.txt"
check test "$(ls "$shop/sim/ekasa" | wc -l)" = $((sent + 1))  # Not sent again.
check test "$(grep -c '^UID: ' "$paper")" = $((printed + 1))

# Answers every box of a start with Enter, until the program has gone to the tray.
answer_start() {
    local deadline=$((SECONDS + 90))
    until is_ready >/dev/null && not window RK3100 >/dev/null; do
        ((SECONDS < deadline)) || { echo "Gave up waiting for the start" >&2; return 1; }
        if has_focus RK3100 2>/dev/null; then answer_this_box Return; else sleep 0.1; fi
    done
}

echo "Enter at the question that would let receipts take a number that eKasa may hold answers No, and a job refused"
echo "meanwhile has its box only once the question is answered"
from_tray_menu Up Up Return
answer_box alt+o
await not is_running "$program"
wait "$program"
sed -i 's/^storeXml=.*/storeXml=0/' "$shop/config.ini"
check grep -qx storeXml=0 "$shop/config.ini"
echo "not the program's own" >"$shop/pending.ini"
"$shop/rk3100" &
program=$!
answer_start
sent=$(ls "$shop/sim/ekasa" | wc -l)
from_tray_menu Down Down Down Return
await has_focus RK3100
question=$(xdotool getactivewindow)
picture hold-question
cp "$jobs/receipt.txt" "$work/job"
mv "$work/job" "$shop/blocek.txt"
await test -e "$shop/blocek.err"
sleep 1  # A box that opened over the question would stand there by now.
check test "$(xdotool getactivewindow)" = "$question"
check not window 'RK3100 Error'
xdotool key Return
await not xwininfo -id "$question"
await has_focus 'RK3100 Error'
picture refusal-after-question
xdotool key Return
await not window 'RK3100 Error'
await is_ready
rm "$shop/blocek.err"
cp "$jobs/receipt.txt" "$work/job"
mv "$work/job" "$shop/blocek.txt"
await has_focus 'RK3100 Error'  # Refused again: the number is still held.
xdotool key Return
await not window 'RK3100 Error'
check test -e "$shop/blocek.err"
check test "$(ls "$shop/sim/ekasa" | wc -l)" = "$sent"
rm "$shop/blocek.err"
from_tray_menu Down Down Down Return
answer_box alt+o  # Yes, once eKasa has been checked: jobs are taken again.
await is_ready
sell
check test "$(ls "$shop/sim/ekasa" | wc -l)" = $((sent + 1))

echo 'The file "terminate" ends it at once, without a word and without saving'
echo '[UNSAVED]' >"$shop/config.ini"
touch "$shop/terminate"
await not is_running "$program"
wait "$program"
check test "$(<"$shop/config.ini")" = '[UNSAVED]'

echo "A start that cannot take its folder lock says which file and why, and ends without serving"
rm -f "$shop/rk3100.lock"
mkdir "$shop/rk3100.lock"
starts=$(<"$shop/starts.txt")
"$shop/rk3100" 2>"$work/refused.txt" &
refused=$!
answer_box Return
status=0
wait "$refused" || status=$?
rmdir "$shop/rk3100.lock"
check test "$status" = 1
check test "$(<"$shop/starts.txt")" = "$starts"
check grep -q 'rk3100.lock je prie' "$shop/errorLog.txt"  # The log is in code page 1250.
check grep -q 'rk3100.lock je priečinok' "$work/refused.txt"

echo "So does one in a folder that every account may write, and it writes nothing there"
mode=$(stat -c %a "$shop")
chmod 777 "$shop"
before=$(ls -lA --time-style=full-iso "$shop")
"$shop/rk3100" 2>"$work/refused.txt" &
refused=$!
await has_focus RK3100
picture folder-refused
answer_box Return
status=0
wait "$refused" || status=$?
chmod "$mode" "$shop"
check test "$status" = 1
check grep -q 'môžu zapisovať všetky účty' "$work/refused.txt"
check test "$(ls -lA --time-style=full-iso "$shop")" = "$before"

echo "Without its settings it says so first, in the middle of the screen"
rm "$shop/config.ini"
"$shop/rk3100" &
program=$!
await has_focus RK3100
picture not-configured
await centred RK3100
answer_box Return
