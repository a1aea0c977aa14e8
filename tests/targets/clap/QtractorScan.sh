#!/usr/bin/env bash
# A real host's scan of the built .clap: Qtractor decides once, at scan time, whether a plug-in has an
# editor, by creating it on a host with no extensions and asking its gui extension. Without GUI in
# the scanner's flags, Qtractor's users never see the face.
set -u
clap=$1
scanners=(/usr/lib/*/qtractor/qtractor_plugin_scan)
scanner=${scanners[0]}
if [ ! -x "$scanner" ]; then
    echo "Qtractor's scanner is not installed (Debian's qtractor, which tools/setup.sh installs)"
    exit 1
fi

line=$(printf 'CLAP:%s\n' "$clap" | timeout 60 "$scanner" | grep '^CLAP|')
echo "scanner: $line"
flags=$(cut -d'|' -f6 <<< "$line")
if [[ ",$flags," != *,GUI,* ]]; then
    echo "the scanner lists no editor for $clap"
    exit 1
fi
