#!/bin/sh
# Writes a program's manual page from its own --help, so the page follows the
# program: help2man turns the general help into NAME, SYNOPSIS, DESCRIPTION
# and OPTIONS, an "Exit status:" block into EXIT STATUS, and, for a program
# with commands, each command's own --help (its options and examples) into
# COMMANDS. The hand-written rest (FILES, ENVIRONMENT, SEE ALSO) comes from
# the program's .h2m file. The page is written gzipped.
#
#   manpage.sh PROGRAM VERSION NAME H2M OUTPUT.gz [with-commands]
set -eu

program=$1
version=$2
name=$3
h2m=$4
output=$5
with_commands=${6:-}

base=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# help2man runs what it is given with --help and --version; this stands in for
# the program and turns its "Exit status:" line into a section of its own.
cat >"$work/bin/$base" <<WRAPPER
#!/bin/sh
case "\$1" in
--help) "$program" --help | sed 's/^Exit status:\$/*Exit status*/' ;;
*) echo "$base $version" ;;
esac
WRAPPER
chmod +x "$work/bin/$base"

# Each line of help text verbatim in troff: backslashes, leading dots and
# apostrophes escaped, hyphens as minus signs (they start options).
verbatim() {
    sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" -e 's/-/\\-/g'
}

: >"$work/include.h2m"
if [ "$with_commands" = with-commands ]; then
    {
        echo "[COMMANDS]"
        "$program" --help | awk '/^Commands:/ { listing = 1; next } listing && NF == 0 { exit } listing { print $1 }' |
            while read -r command; do
                echo ".SS $command"
                echo ".nf"
                # The exit codes are the same for every command: once, in EXIT STATUS.
                "$program" "$command" --help | sed -e '/^Exit status:$/,$d' -e "s|^Usage: [^ ]*|Usage: $base|" |
                    verbatim
                echo ".fi"
            done
    } >>"$work/include.h2m"
fi
cat "$h2m" >>"$work/include.h2m"

help2man --no-info --no-discard-stderr --version-string="$version" --name "$name" \
    --include "$work/include.h2m" --output "$work/page" "$work/bin/$base"
gzip -9n <"$work/page" >"$output"
