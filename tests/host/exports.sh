#!/usr/bin/env bash
# usage: exports.sh MODULE OBJDUMP
# The module shows exactly the sixteen undecorated names, and the DLL imports nothing that Windows does not bring.
set -euo pipefail
module=$1 objdump=$2

if [[ $module == *.DLL ]]; then
  exports=$("$objdump" -p "$module" | sed -n '/Ordinal\/Name Pointer/,/^$/s/^\t\[ *[0-9]*\] //p')
  if "$objdump" -p "$module" | grep 'DLL Name:' | grep -viE ': (kernel32|user32|gdi32|msvcrt)\.dll'; then exit 1; fi
else
  exports=$("$objdump" -T "$module" | awk '/^[0-9a-f]+ / && !/\*UND\*/ { print $NF }')
fi

diff <(sort <<<"$exports") <(printf '%s\n' DllMain flt{Info,Load,Save,GetStamp,Comment,GetTag,GetExtension} \
  flt{SetComment,SetTag,DeletePage} flt{Load,Save,StartCompress,Compress,EndCompress}Buffer | sort)
