#!/usr/bin/env bash
# Fails when a lower layer of src/ includes a higher one:
#   platform/  includes only platform/ headers and no Qt;
#   document/  includes only platform/ and document/ headers and no Qt;
#   tools/     includes only platform/, document/ and tools/ headers and no Qt;
#   controls/  includes only platform/ and controls/ headers (Qt is fine there);
#   views/     includes platform/, document/, tools/, controls/ and views/, never pictures/
#              (no view reads or writes files) nor window/;
#   pictures/  includes only platform/, document/ and pictures/ headers (and Qt).
# window/ wires everything together and may include any of them, but holds no mutable global:
# no variable at namespace scope and no static that is not constant, as the window's state is
# the window's own.
# Prints each offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

# Which folder of src/ a project include lands in ("platform", "document", "tools", …),
# "." for a file at the top of src/, or nothing when it is not a project header.
# Quoted includes that resolve to no file yet still count by their first path component.
layer_of() {
    local from_dir=$1 quoted=$2 path=$3 resolved=""
    if [ -f "$from_dir/$path" ]; then
        resolved=$(realpath -m --relative-to=src "$from_dir/$path")
    elif [ -f "src/$path" ]; then
        resolved=$(realpath -m --relative-to=src "src/$path")
    elif [ "$quoted" = 1 ]; then
        resolved=$path
    fi
    case $resolved in
        "" | ../*) ;;
        */*) echo "${resolved%%/*}" ;;
        *) echo "." ;;
    esac
}

failed=0
report() {
    echo "$1: $2  <- $3"
    failed=1
}

check_folder() {
    local folder=$1 allow_qt=$2
    shift 2
    local allowed=" $* "
    [ -d "src/$folder" ] || return 0
    local file line text path quoted layer
    while IFS= read -r -d '' file; do
        while IFS=: read -r line text; do
            if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
                path=${BASH_REMATCH[1]} quoted=1
            elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
                path=${BASH_REMATCH[1]} quoted=0
            else
                continue
            fi
            if [ "$allow_qt" = 0 ] && [ "$quoted" = 0 ] && [[ $path == Q* ]]; then
                report "$file:$line" "$text" "Qt header in src/$folder"
                continue
            fi
            layer=$(layer_of "$(dirname "$file")" "$quoted" "$path")
            [ -z "$layer" ] && continue
            if [[ $allowed != *" $layer "* ]]; then
                local where="src/$layer/"
                [ "$layer" = . ] && where="files at the top of src/"
                report "$file:$line" "$text" "src/$folder may not include $where"
            fi
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
    done < <(find "src/$folder" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
}

check_folder platform 0 platform
check_folder document 0 platform document
check_folder tools 0 platform document tools
check_folder controls 1 platform controls
check_folder views 1 platform document tools controls views
check_folder pictures 1 platform document pictures

# A declaration with its storage words (static, extern, inline, thread_local) taken off, when
# it declares a variable that is not constant; nothing for functions, types and constants.
mutable_variable() {
    local text=$1 before
    while [[ $text =~ ^[[:space:]]*(static|extern|inline|thread_local)[[:space:]]+(.*)$ ]]; do
        text=${BASH_REMATCH[2]}
    done
    [[ $text =~ ^(const|constexpr|consteval|constinit|using|typedef|template|return|class|struct|enum|union|namespace|friend|static_assert|Q_)[^[:alnum:]_] ]] && return 1
    before=${text%%=*}
    [[ $before == *"("* || $before != *[[:space:]]* ]] && return 1
    return 0
}

check_window_globals() {
    local file line text
    while IFS= read -r -d '' file; do
        # Namespace scope: a declaration starting at the first column, and every static.
        while IFS=: read -r line text; do
            if mutable_variable "$text"; then
                report "$file:$line" "$text" "mutable global in src/window"
            fi
        done < <(grep -nE '^([A-Za-z_].*|[[:space:]]+static[[:space:]].*);[[:space:]]*(//.*)?$' \
            "$file" || true)
    done < <(find src/window -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
}
check_window_globals

if [ "$failed" -ne 0 ]; then
    echo "Layer check failed: the lines above include a header their layer may not use, or hold" \
    "state at unit level in the window." >&2
    exit 1
fi
echo "Layer check: platform, document, tools, controls, views and pictures include only what they may, and the window holds no mutable global."
