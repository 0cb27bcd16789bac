#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed launcher as a person who
# started it from a desktop menu would: from another folder, as a user with a home of their own.
# Usage: installed_runs.sh CASE BUILD_DIR
#   CASE: from_elsewhere, broken_install, cannot_start
set -uo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x

case_name=$1
build=$(cd "$2" && pwd)
source "$(dirname "$0")/desktop_lib.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
program=$prefix/bin/emberlab
stderr_file=$work/stderr.txt
# A user of their own, with nothing set but HOME, started in some other folder.
export HOME=$work/home
unset XDG_STATE_HOME XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME" "$work/elsewhere"
cd "$work/elsewhere"
run_dir=$HOME/.local/state/emberlab/run
pictures=$HOME/Pictures/EMBERLAB

expect_nothing_written_here() {
  [ -z "$(ls -A "$work/elsewhere")" ] || fail "files left where it was started: $(ls -A "$work/elsewhere")"
}

# The launcher's box: it shows, is looked at, and is answered.
expect_launcher_box() {
  wait_for_window "EMBERLAB" 30 >/dev/null || fail "no box from the launcher"
  sleep 0.5
  import -window root "$work/box.png" 2>/dev/null
  [ -n "${E2E_KEEP:-}" ] && cp "$work/box.png" "$E2E_KEEP/installed_$case_name.png" 2>/dev/null
  answer_box "EMBERLAB" Return
}

case "$case_name" in
  from_elsewhere)
    start_display
    start_window_manager
    start_program
    answer_windowed
    wait_for_menu
    [ -L "$HOME/.local/state/emberlab/Immagini" ] || fail "no link to the installed pictures"
    # A second start while it runs is turned away, with a box.
    "$program" 2>"$work/second.txt" &
    second=$!
    answer_box "EMBERLAB" Return
    wait "$second"
    [ $? -eq 1 ] || fail "a second start was not turned away"
    grep -q "EMBERLAB is already running" "$work/second.txt" || fail "the second start said: $(cat "$work/second.txt")"
    enter_demo 12
    focus_program
    xdo keydown s
    sleep 0.4
    xdo keyup s
    for _ in $(seq 100); do [ -f "$run_dir/screenshot00.bmp" ] && break; sleep 0.1; done
    [ -f "$run_dir/screenshot00.bmp" ] || fail "S wrote no screenshot"
    xdo key Escape
    wait_for_end 10
    expect_status 0
    # Where the README says: the pictures folder, under a name that a later run cannot take.
    shot=$(ls "$pictures"/emberlab-*-00.bmp 2>/dev/null | head -n1)
    [ -n "$shot" ] || fail "no screenshot in $pictures: $(ls -A "$pictures" 2>&1)"
    read -r width height < <(identify -format "%w %h\n" "$shot")
    [ "$width" -ge 1024 ] && [ "$height" -gt 768 ] || fail "the screenshot is ${width}x${height}"
    [ ! -e "$run_dir/screenshot00.bmp" ] || fail "the screenshot was copied, not moved"
    expect_stderr "1 screenshot saved in $pictures"
    expect_log_header
    [ -s "$run_dir/options.txt" ] || fail "no options.txt in $run_dir"
    expect_nothing_written_here
    echo "screenshot $shot, ${width}x${height}"
    ;;

  broken_install)
    # A picture the program needs is gone: the program fails at start and the launcher says why.
    rm "$prefix/share/emberlab/Immagini/TAVEK_LOGO.jpg"
    start_display
    start_program
    answer_box "Apertura Applicazione" Escape
    expect_launcher_box
    wait_for_end 10
    expect_status 5
    expect_stderr "cannot open '../Immagini/TAVEK_LOGO.jpg'"
    expect_stderr "Inizializzazione Video Fallita"
    expect_nothing_written_here
    ;;

  cannot_start)
    start_display
    # The installed data is missing: nothing is started.
    mv "$prefix/share/emberlab/Data" "$work/Data.away"
    start_program
    expect_launcher_box
    wait_for_end 10
    expect_status 1
    expect_stderr "emberlab: EMBERLAB cannot find its data: the folder $prefix/share/emberlab/Data is missing"
    [ ! -e "$run_dir" ] || fail "the launcher went on without its data"
    mv "$work/Data.away" "$prefix/share/emberlab/Data"
    # The state folder cannot be made.
    touch "$work/not-a-folder"
    start_program env XDG_STATE_HOME="$work/not-a-folder"
    expect_launcher_box
    wait_for_end 10
    expect_status 1
    expect_stderr "emberlab: EMBERLAB cannot create the folder $work/not-a-folder/emberlab/run"
    expect_nothing_written_here
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: installed $case_name"
