// One process at a time: an exclusive flock on a lock file in the game
// folder. The lock goes with the process, so a crash never leaves it stuck.
#pragma once

#include <string>

namespace host {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has the lock (or the file cannot be made).
    bool Acquire(const std::string& path = "game.lock");
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace host
