#pragma once
// The desktop's trash, done on a path's bytes: a file goes to the trash of its own disk (the home
// trash, or a trash folder at the top of its mount), moved with renameat through folder
// descriptors, never copied across disks. Trash folders another account could have prepared are
// refused, with the reason.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>

namespace gemmary {

class Trash {
public:
    // The effective user's trash: the home trash under $XDG_DATA_HOME ($HOME/.local/share when
    // unset). Mount points are read from `mountInfo` once, on first need.
    Trash();
    Trash(QByteArray dataHome, uid_t uid, QByteArray mountInfo = "/proc/self/mountinfo");
    ~Trash();
    Trash(const Trash&) = delete;
    Trash& operator=(const Trash&) = delete;

    // Moves the entry `name` of the open folder `folderFd` to the trash of its disk. `path` is the
    // entry's absolute path (its bytes go into the trash's record of where it came from); `entry` is
    // what fstatat(folderFd, name, AT_SYMLINK_NOFOLLOW) said of it just before. The work for a disk
    // (finding and checking its trash folders) is done once per disk and kept. Returns an empty
    // text when the file is in the trash; otherwise why not (with the real error), and the file
    // stays where it was.
    QString Move(int folderFd, const QByteArray& name, const QByteArray& path, const struct stat& entry);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace gemmary
