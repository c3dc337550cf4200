// Unix path sockets as a display server leaves them: one that listens, and
// the file of one that has gone.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace test_support {

inline std::optional<sockaddr_un> unixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// True once `call` succeeded on a fresh stream socket for `path`.
template <typename Call>
bool onSocket(const std::string& path, Call&& call) {
    const std::optional<sockaddr_un> address = unixAddress(path);
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool done = call(fd, reinterpret_cast<const sockaddr*>(&*address)) == 0;
    ::close(fd);
    return done;
}

// What a server that ended without cleaning up leaves: a socket file nobody
// listens on (connecting is refused).
inline bool leaveDeadSocket(const std::string& path) {
    return onSocket(path,
                    [](int fd, const sockaddr* a) { return ::bind(fd, a, sizeof(sockaddr_un)); });
}

inline bool listening(const std::string& path) {
    return onSocket(
        path, [](int fd, const sockaddr* a) { return ::connect(fd, a, sizeof(sockaddr_un)); });
}

}  // namespace test_support
