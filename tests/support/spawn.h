// Starting a program from a test process that has other threads: umockdev's
// handler, the emulated devices, Qt's. A forked child may call nothing that
// takes a lock before it execs (malloc, setenv, and umockdev's wrappers of
// open, close, read and write all do): another thread may have held it at
// the fork, and the child would wait for it for ever. posix_spawn makes the
// child and runs the descriptor actions itself, with direct system calls;
// everything else is made here, before it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace spawn_test {

class Spawn {
public:
    // argv[0] is the program's path.
    explicit Spawn(std::vector<std::string> argv) : argv_(std::move(argv)) {
        for (char** e = environ; *e; ++e) environment_.emplace_back(*e);
        posix_spawn_file_actions_init(&actions_);
    }
    ~Spawn() { posix_spawn_file_actions_destroy(&actions_); }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;

    // NAME=value, in place of this process's NAME.
    Spawn& env(const std::string& nameValue) {
        const std::string name = nameValue.substr(0, nameValue.find('=') + 1);
        std::erase_if(environment_, [&](const std::string& e) { return e.starts_with(name); });
        environment_.push_back(nameValue);
        return *this;
    }
    // `fd` in the child is `path`, truncated (mode 0600 when made).
    Spawn& writeTo(int fd, const std::string& path) {
        posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        return *this;
    }
    Spawn& readFrom(int fd, const std::string& path) {
        posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), O_RDONLY, 0);
        return *this;
    }
    // `to` in the child is this process's `from`.
    Spawn& dup(int from, int to) {
        posix_spawn_file_actions_adddup2(&actions_, from, to);
        return *this;
    }
    // Descriptors 3 to below-1 are /dev/null in the child, so that its own
    // begin at `below` (umockdev names a process's sockets by number).
    Spawn& padTo(int below) {
        for (int fd = 3; fd < below; ++fd) readFrom(fd, "/dev/null");
        return *this;
    }

    // The child's pid, or -1. SIGPIPE is the default action in the child.
    pid_t start() {
        std::vector<char*> argv;
        for (std::string& a : argv_) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : environment_) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, argv[0], &actions_, &attr, argv.data(), envp.data());
        posix_spawnattr_destroy(&attr);
        return error == 0 ? pid : -1;
    }

private:
    std::vector<std::string> argv_;
    std::vector<std::string> environment_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace spawn_test
