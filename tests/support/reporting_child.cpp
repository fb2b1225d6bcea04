/*
 * Spawns a server with a pipe at its descriptor 3 and waits for the one line it writes there once
 * it is ready; startReportingChild fills in the pid, and stopChild takes it later to send SIGTERM
 * and reap the child.
 */
#include "support/reporting_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace ywf::test {

std::optional<std::string> startReportingChild(const std::vector<std::string>& argv, pid_t& pid) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        return std::nullopt;
    }
    // Taken before fork so the child can compare it: if the parent died before prctl took effect,
    // getppid differs and the child quits instead of living on.
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return std::nullopt;
    }
    if (pid == 0) {
        // The server must not outlive a test process that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent's copy of the write end must go, or read would never see end of file when the
    // child exits without writing.
    close(fds[1]);
    // The line comes once the server accepts connections.
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos) {
        // Each wait for more bytes lasts at most 20 s; a timeout, an error or end of file ends the
        // loop with whatever has arrived.
        if (poll(&p, 1, 20000) <= 0) break;
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (line.find('\n') == std::string::npos) return std::nullopt;
    return line.substr(0, line.find('\n'));
}

void stopChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace ywf::test
