#!/usr/bin/env bash
# Checks one of the files installed for the desktop with the tool distributions check it with,
# and fails on any error or warning it reports; notes are printed and pass.
# Usage: validate.sh desktop FILE | metainfo FILE | man FILE
set -uo pipefail
kind=$1
file=$2
# The tools' messages, and groff's output, in one language and encoding on every machine.
export LC_ALL=C.UTF-8

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "validate: $1 is missing (scripts/setup-deps test installs $2)"
    exit 1
  fi
}

case "$kind" in
  desktop)
    need desktop-file-validate desktop-file-utils
    out=$(desktop-file-validate "$file" 2>&1)
    status=$?
    echo "$out"
    # Every message is "FILE: error|warning|hint: ..."; hints are advice.
    if [ $status -ne 0 ] || grep -qE ': (error|warning): ' <<<"$out"; then
      echo "validate: desktop-file-validate reports errors or warnings on $file"
      exit 1
    fi
    ;;
  metainfo)
    need appstreamcli appstream
    out=$(appstreamcli validate --no-net --pedantic --explain "$file" 2>&1)
    status=$?
    echo "$out"
    # Issues are "E:", "W:", "I:" (info) or "P:" (pedantic); only the first two fail.
    if [ $status -ne 0 ] || grep -qE '^[EW]: ' <<<"$out"; then
      echo "validate: appstreamcli reports errors or warnings on $file"
      exit 1
    fi
    ;;
  man)
    need groff groff-base
    need lexgrog man-db
    # -ww: every warning groff has; -z: format, print nothing else.
    out=$(groff -man -ww -z "$file" 2>&1)
    status=$?
    if [ $status -ne 0 ] || [ -n "$out" ]; then
      echo "$out"
      echo "validate: groff warns on $file"
      exit 1
    fi
    # mandb and apropos read the NAME section through lexgrog: "name - what it is".
    if ! whatis=$(lexgrog "$file" 2>&1) || ! grep -qE '"[a-z]+ - .+"$' <<<"$whatis"; then
      echo "$whatis"
      echo "validate: lexgrog finds no whatis line in $file's NAME section"
      exit 1
    fi
    echo "$whatis"
    ;;
  *)
    echo "usage: validate.sh desktop|metainfo|man FILE" >&2
    exit 2
    ;;
esac
