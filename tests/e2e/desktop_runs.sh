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
source "$(dirname "$0")/desktop_lib.sh"

# The data folders lie beside the working directory; the program writes into it.
mkdir -p "$work/bin"
cp "$stage/bin/emberlab" "$work/bin/"
ln -s "$stage/Immagini" "$work/Immagini"
ln -s "$stage/Data" "$work/Data"
cd "$work/bin"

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
    wait_for_end 5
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
    click_start_until_past_the_menu 301 301
    xdo key Escape
    wait_for_end 10
    kill "$other_pid" 2>/dev/null
    expect_status 0
    ! grep -q "ERROR" "$stderr_file" || fail "the program reported an error"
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
    ! grep -q "ERROR" "$stderr_file" || fail "the program reported an error"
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
    click_start_until_past_the_menu 301 301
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
