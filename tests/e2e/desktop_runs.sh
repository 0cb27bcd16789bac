#!/usr/bin/env bash
# Runs the real program on a virtual X display, as a person would, and checks how it ends.
# Usage: desktop_runs.sh CASE STAGE_DIR
#   CASE: signal_in_menu, signals_in_every_phase, bad_display, alt_f4_in_demo,
#         missing_runtime, screenshot_under_wm, focus_elsewhere_in_logo, fullscreen_without_wm,
#         hidpi_desktop
# Each case starts its own Xvfb and works in a copy of the stage's bin folder.
set -uo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

case_name=$1
stage=$(cd "$2" && pwd)
for tool in Xvfb xdotool xwininfo xprop xrdb xmessage openbox identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup-deps test installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
program_pid=""

cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/bin/stderr.txt" ]; then
    echo "--- the program's standard error:" >&2
    cat "$work/bin/stderr.txt" >&2
  fi
  exit 1
}

# The data folders lie beside the working directory; the program writes into it.
mkdir -p "$work/bin"
cp "$stage/bin/emberlab" "$work/bin/"
ln -s "$stage/Immagini" "$work/Immagini"
ln -s "$stage/Data" "$work/Data"
cd "$work/bin"

now_ms() { date +%s%3N; }

# xdotool's --sync waits for the window system; never let it hold a run up.
xdo() { timeout 5 xdotool "$@"; }

# Starts Xvfb with a screen of $1 pixels (1280x1024 when not given).
start_display() {
  # Xvfb picks a free display number and writes it to the file. Without -noreset it would
  # reset whenever its last client leaves, the readiness probe below included.
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$work/display" \
    2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  # The number can come before the server takes clients: wait until one gets in.
  for _ in $(seq 100); do
    xwininfo -root >/dev/null 2>&1 && return
    sleep 0.1
  done
  fail "Xvfb on $DISPLAY takes no clients"
}

start_window_manager() {
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && return
    sleep 0.1
  done
  fail "openbox did not start"
}

start_program() {
  "$@" ./emberlab 2>stderr.txt &
  program_pid=$!
}

# Waits up to $2 seconds for a window titled $1; prints its id.
wait_for_window() {
  for _ in $(seq $(($2 * 10))); do
    # xwininfo reads UTF-8 titles, which xdotool's search misses.
    id=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" 'index($0, t) { print $1; exit }')
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Answers the box titled $1 with key $2, once it can take keys; retried until it is gone.
answer_box() {
  local box
  box=$(wait_for_window "$1" 30) ||
    fail "the box \"$1\" never showed; the windows then: $(xwininfo -root -tree | grep -c '"')," \
      "$(xwininfo -root -tree | grep -o '"[^"]*": ([^)]*)' | sort -u | tr '\n' ' ')"
  for _ in $(seq 10); do
    for _ in $(seq 50); do viewable "$box" && break; sleep 0.1; done
    viewable "$box" || return 0
    xdo windowfocus --sync "$box" 2>/dev/null
    xdo key --clearmodifiers "$2"
    for _ in $(seq 20); do viewable "$box" || return 0; sleep 0.1; done
  done
  fail "the box \"$1\" took no answer"
}

# Answers the full-screen question No (Escape), so the program runs in a window.
answer_windowed() {
  answer_box "Apertura Applicazione" Escape
  # Without a window manager nobody gives our window the focus that DirectInput needs.
  focus_program
}

# The menu is initialised (the log exists) and showing.
wait_for_menu() {
  for _ in $(seq 300); do
    [ -f D3D.log ] && { sleep 0.5; return 0; }
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the menu"
    sleep 0.1
  done
  fail "the menu never came"
}

focus_program() {
  window=$(wait_for_window "EMBERLAB - by TAVEK" 10) || fail "no program window"
  xdo windowfocus --sync "$window" 2>/dev/null
}

# Space in the menu, then the loading screen and the scene load: the demo runs within $1 s.
enter_demo() {
  focus_program
  xdo key space
  sleep "$1"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the demo"
}

# Waits up to $1 seconds for the program to end; sets `status`.
wait_for_end() {
  for _ in $(seq $(($1 * 100))); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      wait "$program_pid"
      status=$?
      program_pid=""
      return 0
    fi
    sleep 0.01
  done
  fail "the program still runs after $1 s"
}

# The window's size and place on the screen, as the X server has it: "WxH+X+Y".
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}

# The mean brightness (0 to 1) of a part of a picture: "WxH+X+Y".
mean_of() { /usr/bin/convert "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:mean]" info:; }

# Fails unless $1 > $2, for decimals.
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# From the menu: the program's cursor starts at the top-left corner, so the real pointer moved
# 300 by 300 puts it on START; a click there starts the demo. SDL takes the first motion after
# the capture as the pointer's place, not as motion: a nudge first, as a hand would give.
click_start() {
  focus_program
  xdo mousemove_relative -- 1 1
  sleep 0.3
  xdo mousemove_relative -- 300 300
  sleep 0.5
  # Held as a hand holds it: the menu reads the button's state once a frame.
  xdo mousedown 1
  sleep 0.4
  xdo mouseup 1
}

# S writes a screenshot only where window messages are handled, that is after the menu.
expect_past_the_menu() {
  sleep "$1"
  focus_program
  xdo keydown s
  sleep 0.4
  xdo keyup s
  for _ in $(seq 100); do [ -f screenshot00.bmp ] && return 0; sleep 0.1; done
  fail "S wrote no screenshot: the menu never took the click on START"
}

expect_status() {
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

expect_log_header() {
  size=$(stat -c %s D3D.log 2>/dev/null || echo none)
  [ "$size" = 16 ] || fail "D3D.log holds $size bytes, expected its 16-byte header"
}

expect_stderr() {
  grep -qF -- "$1" stderr.txt || fail "standard error lacks: $1"
}

# Sends $1 and checks the program ends promptly with status 128 + the signal's number: within
# 200 ms, measured from here with a margin for this script's own polling on a busy machine.
signal_and_expect_prompt_end() {
  local signal=$1 number
  number=$(kill -l "$signal")
  local started
  started=$(now_ms)
  kill -s "$signal" "$program_pid"
  wait_for_end 5
  local took=$(($(now_ms) - started))
  expect_status $((128 + number))
  [ "$took" -le 300 ] || fail "SIG$signal took $took ms to end the program"
  echo "SIG$signal: status $status after $took ms"
}

case "$case_name" in
  signal_in_menu)
    start_display
    start_program
    answer_windowed
    wait_for_menu
    signal_and_expect_prompt_end TERM
    expect_log_header
    ;;

  signals_in_every_phase)
    start_display
    # While the question box waits for an answer.
    start_program
    wait_for_window "Apertura Applicazione" 30 >/dev/null || fail "no question box"
    signal_and_expect_prompt_end INT
    # In the logo.
    start_program
    answer_windowed
    sleep 0.5
    signal_and_expect_prompt_end HUP
    # In the demo, with a second signal right behind the first.
    rm -f D3D.log
    start_program
    answer_windowed
    wait_for_menu
    enter_demo 12
    kill -s TERM "$program_pid"
    kill -s TERM "$program_pid" 2>/dev/null
    wait_for_end 1
    expect_status 143
    expect_log_header
    ;;

  bad_display)
    export DISPLAY=:77
    unset WAYLAND_DISPLAY
    start_program
    wait_for_end 10
    expect_status 5
    expect_stderr 'emberlab: cannot open the X11 display DISPLAY=":77"'
    expect_stderr "ERROR: Installare DirectX 9.0c"
    expect_stderr "Inizializzazione Video Fallita"
    [ ! -f D3D.log ] || fail "D3D.log written without a display"
    ;;

  alt_f4_in_demo)
    start_display
    start_program
    answer_windowed
    wait_for_menu
    enter_demo 12
    focus_program
    xdo key alt+F4
    wait_for_end 10
    expect_status 0
    expect_log_header
    ;;

  missing_runtime)
    start_display
    start_program env MESA_GL_VERSION_OVERRIDE=3.0
    wait_for_window "Errore" 30 >/dev/null || fail "no missing-runtime box"
    sleep 0.5
    import -window root missing_runtime.png 2>/dev/null
    answer_box "Errore" Return
    wait_for_end 10
    expect_status 5
    expect_stderr "Direct3D9: unavailable, no OpenGL 3.3 core context"
    expect_stderr "ERROR: Installare DirectX 9.0c"
    expect_stderr "Inizializzazione Video Fallita"
    [ -n "${E2E_KEEP:-}" ] && cp missing_runtime.png "$E2E_KEEP/" 2>/dev/null
    ;;

  screenshot_under_wm)
    start_display
    start_window_manager
    start_program
    answer_windowed
    wait_for_menu
    enter_demo 12
    focus_program
    # Held for a while: the capture asks the keyboard whether S is down when the message is
    # handled, and a frame here takes about 100 ms.
    xdo keydown s
    sleep 0.4
    xdo keyup s
    for _ in $(seq 100); do [ -f screenshot00.bmp ] && break; sleep 0.1; done
    [ -f screenshot00.bmp ] || fail "S wrote no screenshot"
    xdo key Escape
    wait_for_end 10
    expect_status 0
    # The file is the window's outer rectangle: its top rows are the title bar, not black.
    read -r width height < <(identify -format "%w %h\n" screenshot00.bmp)
    [ "$height" -gt 768 ] || fail "the screenshot is ${width}x${height}: no frame around the client area"
    title=$(/usr/bin/convert screenshot00.bmp -crop "${width}x8+0+4" +repage -format "%[fx:mean]" info:)
    awk -v m="$title" 'BEGIN { exit !(m > 0.05) }' || fail "the title-bar rows are black (mean $title)"
    echo "screenshot ${width}x${height}, title-bar rows mean $title"
    [ -n "${E2E_KEEP:-}" ] && cp screenshot00.bmp "$E2E_KEEP/" 2>/dev/null
    ;;

  focus_elsewhere_in_logo)
    # Another window takes the focus during the logo, so the input devices cannot be acquired
    # when the menu is set up; they are taken when the program's window is in front again.
    start_display
    start_window_manager
    xmessage -geometry +1100+40 "elsewhere" &
    other_pid=$!
    start_program
    answer_windowed
    other=$(wait_for_window "xmessage" 10) || fail "no other window"
    xdo windowactivate --sync "$other" 2>/dev/null || xdo windowfocus --sync "$other"
    wait_for_menu
    focused=$(xdotool getwindowfocus 2>/dev/null)
    [ "$focused" = "$(printf %d "$other")" ] || fail "the other window lost the focus before the menu"
    sleep 1
    click_start
    expect_past_the_menu 3
    xdo key Escape
    wait_for_end 10
    kill "$other_pid" 2>/dev/null
    expect_status 0
    ! grep -q "ERROR" stderr.txt || fail "the program reported an error"
    ;;

  fullscreen_without_wm)
    # A kiosk or startx session: no window manager to place a full-screen window.
    start_display 1920x1080
    start_program
    answer_box "Apertura Applicazione" Return
    window=$(wait_for_window "EMBERLAB - by TAVEK" 10) || fail "no program window"
    sleep 1
    shown=$(geometry_of "$window")
    [ "$shown" = "1920x1080+0+0" ] || fail "the full-screen window is $shown"
    import -window root logo.png 2>/dev/null
    # The 1024x768 logo scaled to 1440x1080, centred: black bars of 240 columns at the sides.
    left=$(mean_of logo.png 230x1080+0+0) right=$(mean_of logo.png 230x1080+1690+0)
    middle=$(mean_of logo.png 1400x1080+260+0) top=$(mean_of logo.png 1440x40+240+0)
    above 0.005 "$left" || fail "the left bar is not black (mean $left)"
    above 0.005 "$right" || fail "the right bar is not black (mean $right)"
    above "$middle" 0.05 || fail "no logo in the middle (mean $middle)"
    above "$top" 0.01 || fail "the logo does not reach the top of the screen (mean $top)"
    echo "full screen $shown; bars $left and $right, logo $middle"
    # No help with the focus: the keyboard must be the program's for Escape to end the menu.
    wait_for_menu
    xdo key Escape
    wait_for_end 10
    expect_status 0
    ! grep -q "ERROR" stderr.txt || fail "the program reported an error"
    [ -n "${E2E_KEEP:-}" ] && cp logo.png "$E2E_KEEP/fullscreen_without_wm.png" 2>/dev/null
    ;;

  hidpi_desktop)
    # A desktop scaled 2x publishes it as Xft.dpi; the program keeps its 1024x768 world.
    start_display 2560x1600
    echo "Xft.dpi: 192" | xrdb -merge
    start_window_manager
    start_program
    answer_windowed
    wait_for_menu
    window=$(wait_for_window "EMBERLAB - by TAVEK" 10) || fail "no program window"
    shown=$(geometry_of "$window")
    case "$shown" in 2048x1536+*) ;; *) fail "at 2x the window is $shown" ;; esac
    click_start
    expect_past_the_menu 3
    xdo key Escape
    wait_for_end 10
    expect_status 0
    # The screenshot is in the program's pixels: the window's outer rectangle at 1x.
    read -r width height < <(identify -format "%w %h\n" screenshot00.bmp)
    [ "$width" -ge 1024 ] && [ "$width" -lt 1100 ] || fail "the screenshot is ${width}x${height}"
    echo "window $shown, screenshot ${width}x${height}"
    [ -n "${E2E_KEEP:-}" ] && cp screenshot00.bmp "$E2E_KEEP/hidpi_screenshot.bmp" 2>/dev/null
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
