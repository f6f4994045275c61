#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs are linked statically: each imports only DLLs every Windows has, so the
# zip and the installer need nothing beside them.
# Usage: system_dlls_only.sh OBJDUMP PROGRAM.exe...
objdump=$1
shift
status=0
for program in "$@"; do
    for dll in $("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
        kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | shell32.dll | ole32.dll | \
            winmm.dll | bcrypt.dll | ws2_32.dll | api-ms-win-*) ;;
        *)
            echo "$program imports $dll, which Windows does not have"
            status=1
            ;;
        esac
    done
done
exit $status
