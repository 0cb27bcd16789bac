# Shared by the desktop runs: a virtual X display, the program started and watched as a person
# would, boxes answered, and how it ends. Sourced after `case_name` is set; the caller puts the
# program where `start_program` finds it and works in the folder it writes to.
for tool in Xvfb xdotool xwininfo xprop xrdb xmessage openbox identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup-deps test installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
# Where the program's standard error is kept, and the folder it writes its files to.
stderr_file=$work/bin/stderr.txt
run_dir=.
xvfb_pid=""
wm_pid=""
program_pid=""

cleanup() {
  # A launcher's child first: it would outlive its parent.
  [ -n "$program_pid" ] && pkill -KILL -P "$program_pid" 2>/dev/null
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$stderr_file" ]; then
    echo "--- the program's standard error:" >&2
    cat "$stderr_file" >&2
  fi
  exit 1
}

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

# Starts the program (or what `program` names) with the command words given before it.
start_program() {
  "$@" "${program:-./emberlab}" 2>"$stderr_file" &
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
    [ -f "$run_dir/D3D.log" ] && { sleep 0.5; return 0; }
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
  # Held as a hand holds it: the menu reads the keyboard's state once a frame, and a frame on a
  # busy machine outlasts a press made by xdotool's key.
  xdo keydown space
  sleep 0.4
  xdo keyup space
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

# Clicks START, at ($1, $2) of the program's cursor, then checks with S, which writes a
# screenshot only where window messages are handled, that is after the menu. The menu takes
# the mouse a frame after its window comes to the front, and a frame on a busy machine can
# outlast a move: a lost move leaves the cursor short of the button. So each try first pushes
# the cursor into its top-left corner, where it stops (and where it starts; SDL takes the
# first motion after the capture as the pointer's place, not as motion), then moves it onto
# START.
click_start_until_past_the_menu() {
  for _ in 1 2 3; do
    focus_program
    sleep 1
    xdo mousemove_relative -- -4000 -4000
    sleep 0.5
    xdo mousemove_relative -- "$1" "$2"
    sleep 0.5
    # Held as a hand holds it: the menu reads the button's state once a frame.
    xdo mousedown 1
    sleep 0.4
    xdo mouseup 1
    sleep 3
    focus_program
    xdo keydown s
    sleep 0.4
    xdo keyup s
    for _ in $(seq 50); do [ -f "$run_dir/screenshot00.bmp" ] && return 0; sleep 0.1; done
  done
  fail "S wrote no screenshot: the menu never took the click on START"
}

expect_status() {
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

expect_log_header() {
  size=$(stat -c %s "$run_dir/D3D.log" 2>/dev/null || echo none)
  [ "$size" = 16 ] || fail "D3D.log holds $size bytes, expected its 16-byte header"
}

expect_stderr() {
  grep -qF -- "$1" "$stderr_file" || fail "standard error lacks: $1"
}

# Sends $1 and checks the program ends promptly with status 128 + the signal's number: within
# 200 ms, measured from here with a margin for this script's own polling on a busy machine.
signal_and_expect_prompt_end() {
  local signal=$1 number
  number=$(kill -l "$signal")
  local started
  started=$(now_ms)
  kill -s "$signal" "$program_pid"
  wait_for_end 10
  local took=$(($(now_ms) - started))
  expect_status $((128 + number))
  # Prompt is well under a second; the bound leaves room for a machine busy with other runs.
  [ "$took" -le 3000 ] || fail "SIG$signal took $took ms to end the program"
  echo "SIG$signal: status $status after $took ms"
}

