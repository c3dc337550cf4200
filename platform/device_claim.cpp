#include "platform/device_claim.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/timing.h"

namespace platform {

namespace {

std::string& scope() {
    static std::string value;
    return value;
}

class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The abstract address: a NUL, then the name, no NUL after it; the length
// counts exactly those bytes, so every program that claims by this name,
// whatever its language, meets the same one.
struct Address {
    sockaddr_un un{};
    socklen_t length = 0;
};

Address addressOf(const std::string& target) {
    const std::string name = claimName(target);
    Address address;
    address.un.sun_family = AF_UNIX;
    const size_t size = std::min(name.size(), sizeof address.un.sun_path - 1);
    std::memcpy(address.un.sun_path + 1, name.data(), size);
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

const sockaddr* raw(const Address& address) {
    return reinterpret_cast<const sockaddr*>(&address.un);
}

std::string programOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::string userOf(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->pw_name;
}

enum class Asked { Named, NotHeld, Unknown };

// One connection to the holder: its credentials come from the kernel, as
// they were when it called listen(). The connection waits in the holder's
// queue (it never accepts) until it lets go or we close, whichever first.
Asked askOnce(const std::string& target, ClaimHolder& holder) {
    const Socket socket;
    if (socket.fd() < 0) return Asked::Unknown;
    const Address address = addressOf(target);
    if (::connect(socket.fd(), raw(address), address.length) != 0) {
        // Refused: nobody bound, or bound and not listening yet. Again
        // (EAGAIN): the holder's queue is full.
        return errno == ECONNREFUSED ? Asked::NotHeld : Asked::Unknown;
    }
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        credentials.pid <= 0)  // 0: a holder outside our pid namespace
        return Asked::Unknown;
    holder.pid = credentials.pid;
    holder.uid = credentials.uid;
    holder.program = programOf(credentials.pid);
    holder.user = userOf(credentials.uid);
    return Asked::Named;
}

// A holder between its bind and its listen refuses for a few microseconds;
// a bound name is asked again for up to this long.
constexpr int kListenGraceMs = 10;

// Whether a socket is bound under the name: the seventh field of a line of
// /proc/net/unix is the inode, the rest after one space the path, "@name"
// for an abstract one (listening, or not yet). Nullopt when the list cannot
// be read. A name with a newline in it can forge a line; that can only make
// the claim look held, which anybody can make true by binding the name.
std::optional<bool> boundInList(const std::string& target) {
    std::FILE* list = std::fopen("/proc/net/unix", "re");
    if (!list) return std::nullopt;
    const std::string wanted = "@" + claimName(target);
    bool bound = false;
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length = 0;
    while (!bound && (length = ::getline(&line, &capacity, list)) > 0) {
        std::string text(line, static_cast<size_t>(length));
        if (text.back() == '\n') text.pop_back();
        size_t at = 0;
        for (int field = 0; field < 7 && at != std::string::npos; ++field) {
            at = text.find_first_not_of(' ', at);
            if (at != std::string::npos) at = text.find(' ', at);
        }
        bound = at != std::string::npos && text.compare(at + 1, std::string::npos, wanted) == 0;
    }
    std::free(line);
    std::fclose(list);
    return bound;
}

std::optional<ClaimHolder> lookUp(const std::string& target, bool knownBound) {
    for (int waited = 0;; ++waited) {
        ClaimHolder holder;
        switch (askOnce(target, holder)) {
            case Asked::Named:
                return holder;
            case Asked::Unknown:
                return std::nullopt;
            case Asked::NotHeld:
                break;
        }
        if (waited == kListenGraceMs) return std::nullopt;
        if (!knownBound && !boundInList(target).value_or(true)) return std::nullopt;
        knownBound = false;
        sleepOneMs();
    }
}

}  // namespace

DeviceClaim DeviceClaim::take(const std::string& target) {
    DeviceClaim claim;
    Socket socket;
    const Address address = addressOf(target);
    auto fail = [&](const char* step) {
        claim.state_ = State::Failed;
        claim.error_ = std::string(step) + " @" + claimName(target) + ": " + std::strerror(errno);
        return std::move(claim);
    };
    if (socket.fd() < 0) return fail("socket");
    if (::bind(socket.fd(), raw(address), address.length) != 0) {
        if (errno != EADDRINUSE) return fail("bind");
        claim.state_ = State::HeldElsewhere;
        claim.holder_ = lookUp(target, true);
        return claim;
    }
    // The name alone already shuts out other takers; listening lets lookers
    // connect and read who we are.
    if (::listen(socket.fd(), SOMAXCONN) != 0) return fail("listen");
    claim.state_ = State::Held;
    claim.fd_ = socket.release();
    return claim;
}

DeviceClaim::~DeviceClaim() {
    release();
}

DeviceClaim::DeviceClaim(DeviceClaim&& other) noexcept
    : state_(std::exchange(other.state_, State::NotTried)),
      fd_(std::exchange(other.fd_, -1)),
      holder_(std::move(other.holder_)),
      error_(std::move(other.error_)) {}

DeviceClaim& DeviceClaim::operator=(DeviceClaim&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::exchange(other.state_, State::NotTried);
        fd_ = std::exchange(other.fd_, -1);
        holder_ = std::move(other.holder_);
        error_ = std::move(other.error_);
    }
    return *this;
}

void DeviceClaim::release() {
    if (fd_ >= 0) ::close(fd_);  // the name is free again with the close
    fd_ = -1;
    if (state_ == State::Held) state_ = State::NotTried;
}

std::optional<ClaimHolder> claimHolder(const std::string& target) {
    return lookUp(target, false);
}

bool claimHeld(const std::string& target) {
    // Reading the list rather than connecting: a poll every 250 ms would
    // otherwise leave a connection a time in the holder's queue, which it
    // never drains, until the queue is full and nobody can name it any more.
    if (const std::optional<bool> bound = boundInList(target)) return *bound;
    return claimHolder(target).has_value();
}

std::string claimName(const std::string& target) {
    const std::string& space = scope();
    return "zorvik-updater-" + (space.empty() ? target : space + "-" + target);
}

void setClaimScope(const std::string& space) {
    scope() = space;
}

}  // namespace platform
