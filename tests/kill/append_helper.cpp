// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's append, once, for the kill test: stops itself with SIGSTOP (the tracer's sign
// that the append begins), appends the line of SEED to the journal in DIR, and ends. With
// "full", the disk has room for a few bytes of the line only (a limit on the file's size).
//
//   kill-append-helper DIR SEED [full]
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "journal/entry.h"
#include "sys/services.h"
#include "tests/kill/kill_line.h"

int main(int argc, char** argv) {
    if (argc < 3 || chdir(argv[1]) != 0) return 2;
    std::string line = line_of(std::atoi(argv[2]));
    if (argc > 3 && std::strcmp(argv[3], "full") == 0) {
        std::string bytes;
        if (!sys_read_file(JOURNAL_FILE, bytes)) return 2;
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(bytes.size() + 10), RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    }
    raise(SIGSTOP);
    bool ok = sys_append_file(JOURNAL_FILE, line.data(), line.size());
    _exit(ok ? 0 : 1);
}
