// SPDX-License-Identifier: GPL-3.0-or-later
// Starting programs on POSIX systems: posix_spawn with the output files opened for the child,
// safe from a test that runs threads.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/process/process.h"

// Launches a child with its output sent to files and hands back its pid, which wait_process reaps
// and turns into one int. Each pid can be reaped once, so a second wait on it gives -1.
extern char** environ;

Process start_process(const std::vector<std::string>& argv, const std::string& outFile,
                      const std::string& errFile) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawn takes non-const char pointers, so they point into this copy, which must stay
    // unchanged until the spawn.
    std::vector<std::string> args = argv;
    std::vector<char*> cargv;
    for (std::string& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = -1;
    // There is no PATH search here: cargv[0] must be a path to the program.
    int failed = posix_spawn(&pid, cargv[0], &files, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return failed ? NO_PROCESS : static_cast<Process>(pid);
}

int wait_process(Process process, int boundSeconds) {
    if (process == NO_PROCESS) return -1;
    int ws = 0;
    pid_t pid = static_cast<pid_t>(process);
    for (int waited = 0; boundSeconds > 0; ++waited) {
        pid_t done = waitpid(pid, &ws, WNOHANG);
        if (done < 0) return -1;
        if (done == pid) return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        // Polls are about 10 ms apart, so a bound of 2 seconds gives up at waited == 200.
        if (waited == boundSeconds * 100) {
            kill(pid, SIGKILL);
            // Reaps the killed child so that no zombie stays.
            waitpid(pid, &ws, 0);
            return STILL_RUNNING;
        }
        usleep(10000);
    }
    if (waitpid(pid, &ws, 0) != pid) return -1;
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

const char* null_device() {
    return "/dev/null";
}

bool make_fifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}
