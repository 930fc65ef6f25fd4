// One process at a time: an exclusive flock on a lock file in the user's
// runtime folder, so every copy of the game, whatever its folder, sees the
// same lock. The lock goes with the process, so a crash never leaves it stuck.
#pragma once

#include <string>

namespace host {

// $XDG_RUNTIME_DIR/game.lock when that folder exists, else a per-user file
// in the temporary folder.
std::string DefaultLockPath();

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has the lock (or the file cannot be made).
    bool Acquire() { return Acquire(DefaultLockPath()); }
    bool Acquire(const std::string& path);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace host
