// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the tests that need a POSIX system: checks in a child process, another user.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/unit/test_support.h"

// Forks children for test steps that would harm or block the test program itself, and brings back
// their outcome as text through a pipe, as a byte that says a lock is held, or as an exit status.
// Changing the user or mounting a disk alters the calling process for good, so those helpers
// belong inside a check given to in_child, whose "skip: " texts skipped recognises. A lock holder
// is left running, and its caller has to kill and reap it.
std::string in_child(const std::function<std::string()>& check, int seconds) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    // Output still buffered here would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(pipeFds[0]);
        std::string outcome;
        try {
            // An exception must not leave this block, or the child would go on running the tests
            // as a second copy of the program.
            outcome = check();
        } catch (const HeadlessExit& e) {
            outcome = "the program ended with status " + std::to_string(e.status);
        } catch (const std::exception& e) {
            outcome = std::string("an exception: ") + e.what();
        } catch (...) {
            outcome = "an exception";
        }
        for (size_t done = 0; done < outcome.size();) {
            ssize_t n = write(pipeFds[1], outcome.data() + done, outcome.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    // While the parent held this end open, read would not see the end of the pipe and each check
    // would last until the deadline.
    close(pipeFds[1]);
    std::string outcome;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool timedOut = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the time left, worked out afresh,
        // decides.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[256];
        ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        outcome.append(buf, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Comes before the signal test, since the SIGKILL sent above would otherwise be reported as
    // the child's own death. That test is needed because a crashed child leaves an empty text,
    // which means success.
    if (timedOut) return "still running after " + std::to_string(seconds) + " s";
    if (WIFSIGNALED(status)) return "the child died of signal " + std::to_string(WTERMSIG(status));
    return outcome;
}

bool skipped(const std::string& outcome) {
    return outcome.rfind("skip: ", 0) == 0;
}

void unprivileged_ids(unsigned* uid, unsigned* gid) {
    *uid = geteuid();
    *gid = getegid();
    if (*uid != 0) return;
    const passwd* nobody = getpwnam("nobody");
    *uid = nobody ? nobody->pw_uid : 65534;
    *gid = nobody ? nobody->pw_gid : 65534;
}

bool become_unprivileged() {
    if (geteuid() != 0) return true;
    unsigned uid, gid;
    unprivileged_ids(&uid, &gid);
    // Groups go first and the user last, as giving up the superuser also gives up the right to
    // change groups. Setting the real, effective and saved ids leaves no way back.
    return setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 &&
           setresuid(uid, uid, uid) == 0 && geteuid() == uid;
}

// Makes a small disk of its own at dir (a tmpfs in a mount namespace of this child process);
// the reason when it cannot.
std::string mount_small_disk(const std::string& dir, const char* size) {
    if (unshare(CLONE_NEWNS) != 0) {
        // Read before the new user namespace is made, where ids not yet mapped show as the
        // overflow id.
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "skip: no mount namespace can be made here";
        // The kernel refuses an unprivileged gid_map until setgroups is denied. A map such as "0
        // 1000 1" makes outside user 1000 the superuser inside.
        write_bytes("/proc/self/setgroups", {'d', 'e', 'n', 'y'});
        std::string uidMap = "0 " + std::to_string(uid) + " 1",
                    gidMap = "0 " + std::to_string(gid) + " 1";
        write_bytes("/proc/self/uid_map", std::vector<uint8_t>(uidMap.begin(), uidMap.end()));
        write_bytes("/proc/self/gid_map", std::vector<uint8_t>(gidMap.begin(), gidMap.end()));
    }
    // Without this the new mount could spread to the namespace the child came from.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "skip: mounts cannot be made private here";
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
        return "skip: no tmpfs can be mounted here";
    return "";
}

// Holds the lock of the folder dir, as another program saving there would, for 30 s or until
// it is killed; returns its process.
int hold_folder_lock(const std::string& dir) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test
        int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        // Sent only once the lock is held, so a process id returned to the caller means the folder
        // is locked.
        if (write(ready[1], "!", 1) != 1) _exit(1);
        sleep(30);
        _exit(0);
    }
    close(ready[1]);
    char c;
    bool locked = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    // After a failed fork pid is -1, and kill(-1) would signal every process it may.
    if (!locked && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

bool run_together(const std::vector<std::function<int()>>& jobs) {
    int go[2];
    if (pipe(go) != 0) return false;
    std::vector<pid_t> pids;
    for (const auto& job : jobs) {
        pid_t pid = fork();
        if (pid == 0) {
            // A child that kept its own write end would wait for ever for the pipe to close.
            close(go[1]);
            char c;
            // All start together, when the pipe is closed.
            if (read(go[0], &c, 1) != 0) _exit(2);
            _exit(job());
        }
        if (pid > 0) pids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    bool all = pids.size() == jobs.size();
    for (pid_t pid : pids) {
        int ws = 0;
        // The wait comes first and all last, so that children after a failed one are still reaped.
        all = waitpid(pid, &ws, 0) == pid && WIFEXITED(ws) && WEXITSTATUS(ws) == 0 && all;
    }
    return all;
}
