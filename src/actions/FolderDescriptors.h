#pragma once
// The folders of paths, opened without following a symbolic link anywhere on the way: a folder
// swapped for a link while files are being removed is refused, never entered. What is then done to
// a file is done through the folder's descriptor, by the file's name in it.

#include "base/Posix.h"
#include "engine/records/FileTypes.h"

#include <QByteArray>
#include <QByteArrayView>

namespace gemmary {

enum class FolderResolve : quint8 {
    OneCall,    // openat2 with RESOLVE_NO_SYMLINKS; folder by folder where the kernel lacks it
    StepByStep, // folder by folder from "/", each opened with O_NOFOLLOW
};

// Opens the absolute `folder` (with or without a final "/") for the *at calls. An invalid
// descriptor with errno set when it cannot be opened; ENOTDIR or ELOOP when a part of it is a
// symbolic link or no folder.
UniqueFd OpenFolderWithoutLinks(QByteArrayView folder, FolderResolve how = FolderResolve::OneCall);

// What errno says when a folder is there but is not the folder the search listed: a value no
// system call gives, so that it is never taken for a real error.
inline constexpr int kNotTheListedFolder = 0x10000;

// Opens the absolute `folder` as OpenFolderWithoutLinks does, and makes sure it is the folder the
// search listed when `listed` is known. A folder the search itself reached through a symbolic link
// (a root below a linked /home, a linked folder it walked into) is opened through the link too,
// but only when it is that very folder: a folder swapped for a link to another is still refused.
UniqueFd OpenListedFolder(QByteArrayView folder, FileId listed, FolderResolve how = FolderResolve::OneCall);

// Keeps the last folder opened, so that consecutive files of one folder share its descriptor.
class FolderCache {
public:
    // The descriptor of the folder part of `path` (up to its last "/"), opened by
    // OpenListedFolder, or -1 with errno set. It stays valid until the next call.
    int FolderOf(QByteArrayView path, FileId listed = {});
    void Clear();

private:
    QByteArray folder_;
    FileId listed_;
    UniqueFd fd_;
    int error_ = 0;
};

// The name part of `path` (after its last "/").
QByteArray NameOf(QByteArrayView path);

} // namespace gemmary
