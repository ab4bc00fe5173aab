#!/bin/sh
# Runs a command inside its own D-Bus session with an unlocked, empty gnome-keyring, so
# credential tests use a real Secret Service and never touch the user's keyrings. The
# throwaway keyring needs some password: gnome-keyring will not make one with an empty one
# without asking through a prompt window.
set -eu
data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT
export XDG_DATA_HOME="$data_home"
dbus-run-session -- sh -c 'printf throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "$@"' sh "$@"
