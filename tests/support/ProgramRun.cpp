/*
 * Starts a child with its output and errors on two pipes, drains both in one poll loop until they
 * close or the time is up, then reaps it. The exit code is collected only after the reading, and a
 * run counts as ok only if both pipes also reached their end.
 */
#include "ProgramRun.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace brivo::test {

ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs) {
    ProgramRun run;
    int out[2], err[2];
    // Close-on-exec keeps the pipe ends themselves out of the program; only the copies made as
    // descriptors 1 and 2 reach it.
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or read() would never report the end of the output.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        run.err = "cannot start " + words[0];
        return run;
    }

    QElapsedTimer clock;
    clock.start();
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    QByteArray* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        // Time left overall, not per wait: after 59 s of 60 s, poll waits at most 1 s more.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        // Both pipes are watched together, since a child blocks as soon as either one is full.
        if (poll(fds, 2, int(left)) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe is then served alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds) {
        if (f.fd >= 0)
            close(f.fd);
    }
    if (open > 0)
        kill(pid, SIGKILL); // over its time
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal keeps exitCode -1 and ok false.
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        run.ok = open == 0 && run.exitCode == 0;
    }
    return run;
}

} // namespace brivo::test
