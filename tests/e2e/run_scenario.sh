#!/bin/sh
# Runs one whole-game test: every launch of NAME in turn, in one fresh data folder.
#
#   run_scenario.sh STUDENTDAY ASSETS DIR NAME
#
# The launches are DIR/NAME.scenario, or DIR/NAME.1.scenario, DIR/NAME.2.scenario, ... in order; a
# launch written NAME.N.autoplay is an --autoplay run whose file holds its extra options. Each launch
# must end with exit 0. Beside a launch's file:
#   .lines      lines its output must show, in this order (each the start of a whole line);
#               a line starting with "!" must not appear anywhere
# Beside the test:
#   NAME.data/       files put into the data folder before the first launch
#   NAME.unchanged   names of those files that must still be exactly as they were at the end
set -u
game=$1 assets=$2 dir=$3 name=$4
data=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$data" "$out"' EXIT
[ -d "$dir/$name.data" ] && cp -R "$dir/$name.data/." "$data/"

launches=$(ls "$dir" | grep -E "^$name(\.[0-9]+)?\.(scenario|autoplay)$" | sort -t. -k2,2n)
[ -n "$launches" ] || { echo "no launches for $name in $dir"; exit 2; }
for launch in $launches; do
    case $launch in
    *.autoplay) set -- --autoplay $(cat "$dir/$launch") ;;
    *) set -- --script "$dir/$launch" ;;
    esac
    "$game" --headless --assets "$assets" --data-dir "$data" "$@" >"$out" 2>&1
    code=$?
    if [ $code -ne 0 ]; then
        cat "$out"
        echo "$launch: exit $code"
        exit 1
    fi
    lines="$dir/${launch%.*}.lines"
    if [ -f "$lines" ]; then
        # The wanted lines in order, and none of the unwanted ones.
        if ! awk -v want="$lines" '
            BEGIN { n = 0; while ((getline l < want) > 0) if (l != "") w[n++] = l; k = 0; bad = "" }
            { for (i = 0; i < n; i++) if (substr(w[i], 1, 1) == "!" && index($0, substr(w[i], 2)) == 1) bad = $0
              while (k < n && substr(w[k], 1, 1) == "!") k++
              if (k < n && index($0, w[k]) == 1) k++ }
            END { while (k < n && substr(w[k], 1, 1) == "!") k++
                  if (bad != "") { print "unwanted line: " bad; exit 1 }
                  if (k < n) { print "missing line: " w[k]; exit 1 } }' "$out"; then
            cat "$out"
            echo "$launch: its output is not as $lines says"
            exit 1
        fi
    fi
done

if [ -f "$dir/$name.unchanged" ]; then
    while read -r file; do
        [ -n "$file" ] || continue
        cmp -s "$dir/$name.data/$file" "$data/$file" || { echo "$file was changed"; exit 1; }
    done <"$dir/$name.unchanged"
fi
exit 0
