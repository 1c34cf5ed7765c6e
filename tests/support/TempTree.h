#pragma once
// A temporary folder tree built from short calls, removed with the fixture.

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gemmary::test {

class TempTree {
public:
    TempTree() { EXPECT_TRUE(dir_.isValid()); }
    // Emptied by the bytes of its names first: QDir cannot remove a name that is not UTF-8.
    ~TempTree()
    {
        const auto remove = [](const char* path, const struct stat*, int, struct FTW* at) {
            return at->level > 0 ? ::remove(path) : 0;
        };
        ::nftw(QFile::encodeName(dir_.path()).constData(), remove, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    }

    // The tree's root, ending with "/".
    QByteArray root() const { return QFile::encodeName(dir_.path()) + '/'; }
    QByteArray path(const QByteArray& relative) const { return root() + relative; }

    // Writes `contents` at `relative`, making the folders on the way.
    QByteArray file(const QByteArray& relative, const QByteArray& contents) const
    {
        const QByteArray full = path(relative);
        MakeParents(full);
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << full.constData();
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
            ::close(fd);
        }
        return full;
    }
    QByteArray folder(const QByteArray& relative) const
    {
        const QByteArray full = path(relative);
        MakeParents(full + "/x");
        return full;
    }
    QByteArray symlink(const QByteArray& target, const QByteArray& relative) const
    {
        const QByteArray full = path(relative);
        MakeParents(full);
        EXPECT_EQ(::symlink(target.constData(), full.constData()), 0);
        return full;
    }
    QByteArray hardlink(const QByteArray& existing, const QByteArray& relative) const
    {
        const QByteArray full = path(relative);
        MakeParents(full);
        EXPECT_EQ(::link(path(existing).constData(), full.constData()), 0);
        return full;
    }
    QByteArray fifo(const QByteArray& relative) const
    {
        const QByteArray full = path(relative);
        MakeParents(full);
        EXPECT_EQ(::mkfifo(full.constData(), 0644), 0);
        return full;
    }

private:
    static void MakeParents(const QByteArray& full)
    {
        // Byte by byte: names need not be valid UTF-8.
        for (qsizetype slash = full.indexOf('/', 1); slash > 0; slash = full.indexOf('/', slash + 1))
            ::mkdir(full.left(slash).constData(), 0755);
    }

    QTemporaryDir dir_;
};

} // namespace gemmary::test
