#pragma once
// A home folder of the test's own, so that deleting to the trash uses a trash the test can look
// into (HOME/.local/share/Trash through XDG_DATA_HOME) and never the real user's.

#include "support/TempTree.h"

#include <QDir>
#include <QFileInfo>

namespace gemmary::test {

class TrashHome {
public:
    TrashHome()
        : oldHome_(qgetenv("HOME")), oldDataHome_(qgetenv("XDG_DATA_HOME")),
          hadDataHome_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("HOME", home_.root());
        qputenv("XDG_DATA_HOME", home_.folder(".local/share"));
    }
    ~TrashHome()
    {
        qputenv("HOME", oldHome_);
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", oldDataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TrashHome(const TrashHome&) = delete;
    TrashHome& operator=(const TrashHome&) = delete;

    const TempTree& home() const { return home_; }
    // Whether the trash holds a file of that name, with its record of where it came from.
    bool Holds(const QByteArray& name) const
    {
        return QFileInfo::exists(home_.path(".local/share/Trash/files/" + name)) &&
               QFileInfo::exists(home_.path(".local/share/Trash/info/" + name + ".trashinfo"));
    }
    // No trash can be made: the data folder is a file.
    void Break()
    {
        qputenv("XDG_DATA_HOME", home_.file("not-a-folder", "x"));
    }

private:
    TempTree home_;
    QByteArray oldHome_;
    QByteArray oldDataHome_;
    bool hadDataHome_;
};

} // namespace gemmary::test
