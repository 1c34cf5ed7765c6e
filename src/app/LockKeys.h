#pragma once
// The state of the lock keys, where the platform tells it: X11 through XKB. Elsewhere (Wayland,
// offscreen) it is unknown, and the status bar leaves the indicators blank rather than guess.

#include <optional>

namespace gemmary {

struct LockKeyState {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;

    bool operator==(const LockKeyState&) const = default;
};

std::optional<LockKeyState> QueryLockKeys();

} // namespace gemmary
