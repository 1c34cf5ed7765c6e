#pragma once
// Edit > Delete: the selected rows' files to the trash (Shift up) or deleted for good after a
// question (Shift down). The files are deleted on a thread of their own, so that the window keeps
// painting; many files show a progress dialog (in bytes while each file is compared with a copy
// that stays) whose Cancel stops before the next file, or within a comparison. Rows whose
// files are gone leave the list whatever happened to the others, and what could not be deleted is
// named in one message.

#include "results/FileDeletion.h"

#include <QObject>

#include <atomic>
#include <functional>

class QProgressDialog;

namespace gemmary {

class CGemmaryDoc;
class CGemmaryView;
class SearchCommand;

class DeleteCommand : public QObject {
    Q_OBJECT
public:
    // The selection of `view` goes from the disk and from `doc`; nothing while `search` runs.
    DeleteCommand(CGemmaryDoc& doc, CGemmaryView* view, const SearchCommand& search);

    void Run(DeleteMode mode);
    bool isRunning() const { return running_; }

    // From this many files the progress dialog shows at once; fewer show it only when slow.
    static constexpr int kProgressFiles = 200;
    // For tests: a smaller count, and a call on the deleting thread after each file.
    void SetProgressFiles(int files) { progressFiles_ = files; }
    void SetFileTap(std::function<void(int handled)> tap) { tap_ = std::move(tap); }
    QProgressDialog* progressDialog() const { return dialog_; }

Q_SIGNALS:
    void finished();

private:
    void Report(const DeletionPlan& plan, const std::vector<DeleteResult>& results, bool cancelled);

    CGemmaryDoc& doc_;
    CGemmaryView* view_;
    const SearchCommand& search_;
    bool running_ = false;
    int progressFiles_ = kProgressFiles;
    std::function<void(int)> tap_;
    QProgressDialog* dialog_ = nullptr;
};

} // namespace gemmary
