// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a program on POSIX systems: fork, the output files, exec.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/process/process.h"

int run_process(const std::vector<std::string>& argv, const std::string& outFile,
                const std::string& errFile) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        std::FILE* o = std::freopen(outFile.c_str(), "w", stdout);
        std::FILE* e = std::freopen(errFile.c_str(), "w", stderr);
        if (!o || !e) _exit(127);
        std::vector<std::string> args = argv;
        std::vector<char*> cargv;
        for (std::string& a : args) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    int ws = 0;
    if (pid < 0 || waitpid(pid, &ws, 0) != pid) return -1;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

long process_id() {
    return static_cast<long>(getpid());
}
