# bash completion for vorbel and vorbel-render                            -*- shell-script -*-
#
# Installed twice, as completions/vorbel and completions/vorbel-render, since bash-completion
# loads a file by the name of the command; either copy registers both commands.
#
# The options are read from the program's own --help (its lines that start with two spaces and
# "--"), so an option added there completes without a change here. After an option whose value
# --help calls FILE come file names; after --curve, the curve names of
# `vorbel-render --list-curves` (typed curves included); after --layers, the names of
# `vorbel-render --list-layers`, as a comma-separated list.

# The word being completed as it names something: an opening quote and backslashes taken off.
# Readline quotes the match again, since the completion asks for file-name quoting.
_vorbel_unquoted()
{
    local word=${1#[\"\']}
    printf '%s' "${word//\\/}"
}

# The file a --curves value names, with a leading ~/ expanded as the shell would.
_vorbel_path()
{
    local path
    path=$(_vorbel_unquoted "$1")
    [[ $path == \~/* ]] && path=$HOME/${path#\~/}
    printf '%s' "$path"
}

# The render tool that lists curves and layers for PROGRAM: itself, or for vorbel the
# vorbel-render beside it (or on the PATH when vorbel was named without a folder).
_vorbel_render_tool()
{
    local program=$1
    [[ $program == \~/* ]] && program=$HOME/${program#\~/}
    case ${program##*/} in
        vorbel-render) printf '%s' "$program" ;;
        *)
            if [[ $program == */* && -x ${program%/*}/vorbel-render ]]; then
                printf '%s' "${program%/*}/vorbel-render"
            else
                printf '%s' vorbel-render
            fi
            ;;
    esac
}

# Lines "--option METAVAR" (METAVAR empty for a flag) from PROGRAM --help.
_vorbel_help_options()
{
    "$1" --help 2>/dev/null |
        sed -n 's/^  \(--[a-z][a-z-]*\)\( \([A-Z][A-Za-z,]*\)\)\{0,1\}.*/\1 \3/p'
}

# Curve names matching the word: those that start with it as typed, or else ignoring letter case
# as --curve does. Names may hold spaces ("Wacky 1"); each is one reply.
# Usage: _vorbel_complete_curve RENDER_TOOL CURVE_FILE
_vorbel_complete_curve()
{
    local render=$1 file=$2 typed name
    local -a names
    typed=$(_vorbel_unquoted "$cur")
    # A curve file with a bad line makes the tool refuse: the built-in curves are still offered.
    if [[ -z $file ]] || ! mapfile -t names < <("$render" --curves "$file" --list-curves 2>/dev/null) ||
        [[ ${#names[@]} -eq 0 ]]; then
        mapfile -t names < <("$render" --list-curves 2>/dev/null)
    fi
    # --list-curves pads each name with two spaces at least before its formula.
    names=("${names[@]%%  *}")
    COMPREPLY=()
    for name in "${names[@]}"; do
        [[ $name == "$typed"* ]] && COMPREPLY+=("$name")
    done
    if [[ ${#COMPREPLY[@]} -eq 0 ]]; then
        for name in "${names[@]}"; do
            [[ ${name,,} == "${typed,,}"* ]] && COMPREPLY+=("$name")
        done
    fi
    compopt -o filenames 2>/dev/null
}

# The last name of a comma-separated layer list, the names before it kept; none and all only as
# the whole list. No space follows, so that a comma and the next name can.
_vorbel_complete_layers()
{
    local render=$1 before='' last=$cur layers
    if [[ $cur == *,* ]]; then
        before=${cur%,*},
        last=${cur##*,}
    fi
    layers=$("$render" --list-layers 2>/dev/null) || return
    [[ -z $before ]] && layers+=$'\nnone\nall'
    mapfile -t COMPREPLY < <(compgen -P "$before" -W "$layers" -- "$last")
    compopt -o nospace 2>/dev/null
}

_vorbel()
{
    local cur prev words cword split
    _init_completion -s || return

    local program=$1 option metavar render curve_file='' i
    local -A metavars=()
    while read -r option metavar; do
        metavars[$option]=$metavar
    done < <(_vorbel_help_options "$program")
    render=$(_vorbel_render_tool "$program")

    # The typed curves --curve may name: the --curves file given, or the window's own file.
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == --curves=* ]]; then
            curve_file=$(_vorbel_path "${words[i]#--curves=}")
        elif [[ ${words[i]} == --curves ]] && ((i + 1 < cword)); then
            curve_file=$(_vorbel_path "${words[i + 1]}")
        fi
    done
    if [[ -z $curve_file && ${program##*/} == vorbel ]]; then
        curve_file=${XDG_CONFIG_HOME:-$HOME/.config}/vorbel/curves.txt
        [[ -r $curve_file ]] || curve_file=
    fi

    if [[ -n $prev && -n ${metavars[$prev]-} ]]; then
        case $prev in
            --curve) _vorbel_complete_curve "$render" "$curve_file" ;;
            --layers) _vorbel_complete_layers "$render" ;;
            *) [[ ${metavars[$prev]} == FILE ]] && _filedir ;;
        esac
        return
    fi
    $split && return

    # Each option may be given once: those on the line already are not offered again, but for
    # --construct, which adds one construction each time.
    for ((i = 1; i < cword; i++)); do
        option=${words[i]%%=*}
        [[ $option == --construct ]] && continue
        [[ $option =~ ^--[a-z][a-z-]*$ ]] && unset -v "metavars[$option]"
    done
    mapfile -t COMPREPLY < <(compgen -W "${!metavars[*]}" -- "$cur")
} &&
    complete -F _vorbel vorbel vorbel-render

# ex: filetype=sh
