// SPDX-License-Identifier: GPL-3.0-or-later
// The program's record save, once, for the kill test: reads the record file of the current
// directory into the table, stops itself with SIGSTOP (the tracer's sign that the save
// begins), saves one record made from SEED as the results screen does, and ends.
//
//   kill-save-helper DIR SEED
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "game/results.h"
#include "tests/kill/kill_record.h"

int main(int argc, char** argv) {
    if (argc != 3 || chdir(argv[1]) != 0) return 2;
    read_record_file();
    SeedRecord r = record_of(std::atoi(argv[2]));
    raise(SIGSTOP);
    save_record(r.score, r.field);
    _exit(0);
}
