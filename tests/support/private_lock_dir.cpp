// Linked into every test binary: each test process gets claim files of its
// own, so tests that run side by side never refuse each other's updates.
// Processes a test starts inherit the folder, which is how two updaters of
// one test meet.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class PrivateLockDir {
public:
    PrivateLockDir() {
        if (const char* set = std::getenv("ZORVIK_LOCK_DIR"); set && *set) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvik-locks-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        dir_ = pattern;
        owner_ = ::getpid();
        ::setenv("ZORVIK_LOCK_DIR", dir_.c_str(), 1);
    }
    ~PrivateLockDir() {
        // Forked children that exit must leave the folder to their parent.
        if (dir_.empty() || ::getpid() != owner_) return;
        if (DIR* d = ::opendir(dir_.c_str())) {
            while (const dirent* entry = ::readdir(d)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") ::unlink((dir_ + "/" + name).c_str());
            }
            ::closedir(d);
        }
        ::rmdir(dir_.c_str());
    }
    PrivateLockDir(const PrivateLockDir&) = delete;
    PrivateLockDir& operator=(const PrivateLockDir&) = delete;

private:
    std::string dir_;
    pid_t owner_ = 0;
};

const PrivateLockDir privateLockDir;

}  // namespace
