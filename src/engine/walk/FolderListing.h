#pragma once
// One folder as the walk sees it: its entries in name order, the files the masks and the filter
// keep already made into records, its subfolders. Any thread may list a folder; the walk takes
// the listings in its own order, so the records come out the same whoever listed them.

#include "engine/records/FileRecord.h"
#include "engine/walk/FileFilter.h"
#include "masks/MaskList.h"

#include <QByteArray>

#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace gemmary {

class CancelFlag;
class DescriptorBudget;
class MountTable;

struct FolderListing {
    enum class Outcome : quint8 {
        NotOpened,   // no such folder, no access, not a folder
        NotExamined, // opened, but its status could not be read
        Virtual,     // on a virtual file system: never entered
        Listed,
    };
    // An entry that matters to the walk, in name order.
    enum class Kind : quint8 { File, Subfolder, Skipped };
    struct Entry {
        Kind kind = Kind::Skipped;
        quint32 index = 0; // into files or subfolders
        bool link = false; // a subfolder reached through a symbolic link
    };

    Outcome outcome = Outcome::NotOpened;
    bool incomplete = false; // the listing failed part way: what came before is kept
    FileId id;               // the folder's own
    std::vector<Entry> entries;
    std::vector<FileRecord> files;     // kept by the masks and the filter
    std::vector<QByteArray> subfolders; // paths ending with "/"
    std::exception_ptr failure;         // OutOfDescriptors, thrown again where the walk takes it
};

// The mask list of the root being walked, built once for the listers of every thread: a list
// of a million masks is large.
class RootMasks {
public:
    explicit RootMasks(const QByteArray& fileMask) : fileMask_(fileMask) {}
    // The list for the search root `number` (numbers count the roots of one walk from 1).
    std::shared_ptr<const MaskList> For(int number, const QByteArray& root);

private:
    const QByteArray fileMask_;
    std::mutex mutex_;
    int number_ = 0;
    std::shared_ptr<const MaskList> masks_;
};

// Lists folders for one thread: the buffers are its own.
class FolderLister {
public:
    FolderLister(RootMasks& masks, const FileFilter& filter, const MountTable& mounts, const CancelFlag& cancel,
                 DescriptorBudget& descriptors);
    ~FolderLister();

    // The masks of the search root `number` (numbers count the roots of one walk from 1).
    void UseRoot(int number, const QByteArray& root);
    bool maskHasFolderParts() const { return masks_->hasFolderParts(); }

    // Lists `folder` into `out`. A cancel stops it between two names. Throws
    // OutOfDescriptors when no descriptor can be had.
    void List(const QByteArray& folder, FolderListing& out);

private:
    // One name of a listing: where its bytes are in names_, and the listing's type hint.
    struct Name {
        quint32 offset = 0;
        quint32 length = 0;
        quint8 type = 0;
    };
    struct EntryStat;

    static bool StatAt(int dirFd, const char* name, bool follow, EntryStat& out);
    bool ReadNames(int dirFd);
    void Examine(int dirFd, const QByteArray& folder, const Name& name, FolderListing& out);
    void AddFile(const Name& name, const EntryStat& st, FolderListing& out);
    std::string_view NameAt(const Name& name) const;

    RootMasks& rootMasks_;
    const FileFilter& filter_;
    const MountTable& mounts_;
    const CancelFlag& cancel_;
    DescriptorBudget& descriptors_;
    const uid_t user_;

    std::shared_ptr<const MaskList> masks_;
    int root_ = 0;
    FolderText text_;           // the folder being listed, with its names
    std::vector<char> listing_; // getdents64 buffer
    std::vector<char> names_;   // the names of the folder being listed
    std::vector<Name> order_;
    QByteArray fullPath_; // folder + name, for the mask list
    ListingEntry entry_;
};

} // namespace gemmary
