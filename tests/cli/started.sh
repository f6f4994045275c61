# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# For the scripts that start the program in the background and end it with SIGTERM: sourced,
# never run.
#
#   catches_term PID SECONDS
#                   waits until the background process PID has become the program (the shell
#                   that started it has given way to it) and has taken SIGTERM for itself,
#                   which it does first thing: a SIGTERM sent before that would end it as the
#                   system does, with status 143, however well the program behaves. Returns 1
#                   when PID has ended, or has not got so far within SECONDS.

catches_term() {
    local pid=$1 limit=$2 shell mask
    shell=$(readlink /proc/$$/exe)
    for _ in $(seq $((limit * 10))); do
        kill -0 "$pid" 2>/dev/null || return 1
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != "$shell" ]; then
            mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
            # SIGTERM is signal 15: bit 14 of the mask.
            [ -n "$mask" ] && (((16#$mask >> 14) & 1)) && return 0
        fi
        sleep 0.1
    done
    return 1
}
