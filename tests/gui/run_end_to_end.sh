#!/bin/sh
# Inside a virtual display and a private session bus: settings in a private folder with
# accessibility on, the accessibility bus, then the script.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
export XDG_CONFIG_HOME="$settings/config" XDG_DATA_HOME="$settings/data" XDG_CACHE_HOME="$settings/cache"
export GSETTINGS_BACKEND=keyfile
gsettings set org.gnome.desktop.interface toolkit-accessibility true
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
/usr/bin/python3 "$(dirname "$0")/zuna_window_end_to_end.py" "$@"
status=$?
kill "$launcher" 2>/dev/null
exit $status
