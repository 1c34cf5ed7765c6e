#include "engine/walk/FileWalker.h"

#include "engine/Progress.h"
#include "engine/system/Descriptors.h"
#include "engine/system/MountTable.h"
#include "engine/system/WorkerPool.h"
#include "engine/walk/PathExpansion.h"

#include <algorithm>
#include <sys/stat.h>

namespace gemmary {

namespace {

// Folders listed ahead of the walk, per thread: enough that a helper always finds one near the
// top of the stack, few enough that the waiting listings hold little memory.
constexpr qsizetype kListingsAheadPerThread = 32;
// Spent tasks kept for reuse, and the largest listing whose room is kept: a few hundred KiB at
// the most for typical folders.
constexpr std::size_t kSpareTasks = 256;
constexpr std::size_t kSpareEntries = 256;

// The symlinked folders on the way to `root` as written. A component that cannot be examined
// counts as none.
quint16 LinksOnTheWay(const QByteArray& root)
{
    quint16 links = 0;
    for (qsizetype end = root.indexOf('/', 1);; end = root.indexOf('/', end + 1)) {
        struct stat st {};
        const QByteArray part = end < 0 ? root : root.left(end);
        if (::lstat(part.constData(), &st) == 0 && S_ISLNK(st.st_mode) && links < UINT16_MAX)
            ++links;
        if (end < 0 || end == root.size() - 1)
            break;
    }
    return links;
}

} // namespace

FileWalker::FileWalker(FileRecords& records, const CancelFlag& cancel, ProgressSink& progress,
                       const MountTable& mounts)
    : records_(records), cancel_(cancel), progress_(progress), mounts_(mounts)
{
}

qsizetype FileWalker::Collect(const QList<QByteArray>& paths, const QByteArray& fileMask, const FileFilter& filter)
{
    visits_.clear();
    const int threads = pool_ ? pool_->threadCount() : 1;
    DescriptorBudget descriptors(DescriptorBudget::Available());
    WalkSchedule schedule(kListingsAheadPerThread * threads);
    RootMasks masks(fileMask);
    FolderLister lister(masks, filter, mounts_, cancel_, descriptors);

    std::exception_ptr failure;
    const auto lead = [&] {
        try {
            WalkEntries(paths, schedule, lister);
        } catch (...) {
            failure = std::current_exception();
        }
        schedule.Stop();
    };
    if (threads > 1) {
        pool_->RunBeside(
            [&] {
                FolderLister helper(masks, filter, mounts_, cancel_, descriptors);
                schedule.Help(
                    [&](Task& task) {
                        helper.UseRoot(task.rootNumber, task.root);
                        helper.List(task.folder, task.listing);
                    },
                    cancel_);
            },
            lead);
    } else {
        lead();
    }
    if (failure)
        std::rethrow_exception(failure);
    progress_.Flush();
    return qsizetype(records_.size());
}

void FileWalker::WalkEntries(const QList<QByteArray>& paths, WalkSchedule& schedule, FolderLister& lister)
{
    for (const QByteArray& entry : paths) {
        if (cancel_.isCancelled())
            break;
        // Two ";" in a row leave an empty entry; it stands for no folder.
        if (entry.isEmpty())
            continue;
        const QList<QByteArray> roots = ExpandPathEntry(entry, mounts_);
        if (roots.isEmpty()) {
            WalkRoot(entry, schedule, lister);
            continue;
        }
        for (const QByteArray& root : roots) {
            if (cancel_.isCancelled())
                break;
            WalkRoot(root, schedule, lister);
        }
    }
}

void FileWalker::WalkRoot(const QByteArray& root, WalkSchedule& schedule, FolderLister& lister)
{
    lister.UseRoot(++rootNumber_, root);
    folderCount_ = 1;
    std::unique_ptr<Task> first = SpareTask();
    first->folder = root;
    first->root = root;
    first->rootNumber = rootNumber_;
    first->isRoot = true;
    first->links = LinksOnTheWay(root);
    subfolders_.clear();
    subfolders_.push_back(std::move(first));
    schedule.Push(subfolders_);
    const auto listAhead = [&](Task& task) {
        lister.UseRoot(task.rootNumber, task.root);
        lister.List(task.folder, task.listing);
    };
    // Depth first: the stack holds each folder's subfolders with the first on top.
    for (bool isRoot = true; !schedule.empty(); isRoot = false) {
        if (!isRoot && cancel_.isCancelled())
            break;
        bool listed = false;
        std::unique_ptr<Task> task = schedule.Pop(listed, listAhead);
        progress_.EnterFolder(task->folder);
        if (!listed)
            lister.List(task->folder, task->listing);
        else if (task->listing.failure)
            std::rethrow_exception(task->listing.failure);
        Enter(*task, schedule, lister);
        Recycle(std::move(task));
    }
    schedule.Clear();
}

std::unique_ptr<FileWalker::Task> FileWalker::SpareTask()
{
    if (spareTasks_.empty())
        return std::make_unique<Task>();
    std::unique_ptr<Task> task = std::move(spareTasks_.back());
    spareTasks_.pop_back();
    return task;
}

void FileWalker::Recycle(std::unique_ptr<Task> task)
{
    // A task keeps its listing's room for the next folder, so that neither the walk nor the
    // helpers allocate and free it again for every folder; a large listing's room is given back.
    FolderListing& listing = task->listing;
    if (spareTasks_.size() >= kSpareTasks || listing.entries.capacity() > kSpareEntries
        || listing.files.capacity() > kSpareEntries)
        return;
    listing.outcome = FolderListing::Outcome::NotOpened;
    listing.incomplete = false;
    listing.id = FileId{};
    listing.entries.clear();
    listing.files.clear();
    listing.subfolders.clear();
    listing.failure = nullptr;
    task->isRoot = false;
    task->links = 0;
    spareTasks_.push_back(std::move(task));
}

void FileWalker::Enter(Task& task, WalkSchedule& schedule, const FolderLister& lister)
{
    FolderListing& listing = task.listing;
    switch (listing.outcome) {
    case FolderListing::Outcome::NotOpened:
        ++stats_.foldersSkipped;
        if (!task.isRoot)
            ++folderCount_;
        return;
    case FolderListing::Outcome::NotExamined:
        ++stats_.foldersSkipped;
        return;
    case FolderListing::Outcome::Virtual:
        return;
    case FolderListing::Outcome::Listed:
        break;
    }
    // A folder met again adds nothing (a symlink loop, a bind mount), unless this path to it goes
    // through fewer symlinked folders: its records then take this path, where the files really
    // are, and its subfolders are entered again for theirs. A folder an earlier root walked is also
    // walked again when the masks have folder parts: they match relative to the root, so this root
    // may keep other files there. Either way a file keeps its one record.
    const auto [found, firstVisit] = visits_.try_emplace(listing.id);
    FolderVisit& visit = found->second;
    const bool betterPath = !firstVisit && task.links < visit.links;
    if (!firstVisit && !betterPath && (visit.lastRoot == task.rootNumber || !lister.maskHasFolderParts()))
        return;
    if (firstVisit || betterPath)
        visit.links = task.links;
    visit.lastRoot = task.rootNumber;
    recorded_.clear();
    for (const RecordRange& range : visit.records)
        for (quint32 i = range.first; i < range.first + range.count; ++i) {
            const QByteArrayView name = records_[i].name();
            recorded_.emplace(std::string_view(name.data(), size_t(name.size())), i);
        }
    const auto firstRecord = quint32(records_.size());
    if (!task.isRoot)
        ++folderCount_;
    ++stats_.foldersVisited;
    if (listing.incomplete)
        ++stats_.foldersSkipped; // what was listed before the error is still walked

    subfolders_.clear();
    for (const FolderListing::Entry& entry : listing.entries) {
        if (cancel_.isCancelled())
            break;
        switch (entry.kind) {
        case FolderListing::Kind::Skipped:
            ++stats_.entriesSkipped;
            break;
        case FolderListing::Kind::Subfolder: {
            std::unique_ptr<Task> sub = SpareTask();
            sub->folder = std::move(listing.subfolders[entry.index]);
            sub->root = task.root;
            sub->rootNumber = task.rootNumber;
            sub->links = task.links;
            if (entry.link && sub->links < UINT16_MAX)
                ++sub->links;
            subfolders_.push_back(std::move(sub));
            break;
        }
        case FolderListing::Kind::File: {
            FileRecord& file = listing.files[entry.index];
            const QByteArrayView name = file.name();
            const auto known = recorded_.empty() ? recorded_.end()
                                                 : recorded_.find(std::string_view(name.data(), size_t(name.size())));
            if (known != recorded_.end()) {
                if (betterPath) {
                    // The key views the name of the record replaced here.
                    const quint32 at = known->second;
                    recorded_.erase(known);
                    records_[at] = std::move(file);
                }
                break;
            }
            records_.push_back(std::move(file));
            progress_.Found(qsizetype(records_.size()), folderCount_);
            break;
        }
        }
    }
    visit.records.push_back(RecordRange{firstRecord, quint32(records_.size()) - firstRecord});
    std::reverse(subfolders_.begin(), subfolders_.end());
    schedule.Push(subfolders_);
}

} // namespace gemmary
