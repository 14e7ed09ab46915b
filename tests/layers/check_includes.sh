#!/usr/bin/env bash
# The layer rule of src/: a file includes only headers of its own layer and of the layers below it,
# and nothing below job/ includes a control model (forms/). Prints every include that breaks the
# rule and fails when there is one.
#
#   tests/layers/check_includes.sh [SRC_DIR]
set -uo pipefail
src=${1:-$(dirname "$0")/../../src}

# Layers from the bottom; folders on one line form one layer.
layers=(
  "core"
  "imaging"
  "host forms dialogs"
  "library persistence"
  "engine patterns editing output"
  "job"
  "ui"
)
# Folders whose code works on values and never reads a control.
no_controls="imaging library persistence engine patterns editing output"

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

broken=0
while IFS= read -r file; do
  relative=${file#"$src"/}
  folder=${relative%%/*}
  if [[ -z ${rank[$folder]+set} ]]; then
    echo "$relative: folder '$folder' has no layer; add it to ${BASH_SOURCE[0]}"
    broken=1
    continue
  fi
  while IFS=: read -r line included; do
    target=${included%%/*}
    if [[ -z ${rank[$target]+set} ]]; then continue; fi  # not one of ours
    if ((rank[$target] > rank[$folder])); then
      echo "$relative:$line includes $included, a layer above $folder/"
      broken=1
    elif [[ $target == forms && " $no_controls " == *" $folder "* ]]; then
      echo "$relative:$line includes $included: $folder/ works on values, not on controls"
      broken=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/' "$file" |
           sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2/')
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if ((broken)); then
  echo "The layer rule is broken (see docs/architecture.md, Layers)."
  exit 1
fi
echo "Every include follows the layer rule."
