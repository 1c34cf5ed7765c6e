#pragma once
// Edit > Delete: the selected rows' files to the trash (Shift up) or deleted for good after a
// question (Shift down). The files are deleted as a BackgroundJob, so that the window keeps
// painting; many files show a progress dialog (in bytes while each file is compared with a copy
// that stays) whose Cancel stops before the next file, or within a comparison. Rows whose
// files are gone leave the list whatever happened to the others, and what could not be deleted is
// named in one message. The window's JobGate is held until the rows are updated: no other job
// starts meanwhile, and the window stays open.

#include "actions/FileDeletion.h"
#include "app/BackgroundJob.h"

#include <QObject>

#include <functional>

namespace gemmary {

class CGemmaryDoc;
class CGemmaryView;
class CProgressDlg;

class DeleteCommand : public QObject {
    Q_OBJECT
public:
    // The selection of `view` goes from the disk and from `doc`; nothing while another job runs.
    DeleteCommand(CGemmaryDoc& doc, CGemmaryView* view);

    void Run(DeleteMode mode);
    bool isRunning() const { return job_.isRunning(); }

    // From this many files the progress dialog shows at once; fewer show it only when slow.
    static constexpr int kProgressFiles = 200;
    // For tests: a smaller count, and a call on the deleting thread after each file.
    void SetProgressFiles(int files) { progressFiles_ = files; }
    void SetFileTap(std::function<void(int handled)> tap) { tap_ = std::move(tap); }
    CProgressDlg* progressDialog() const { return job_.progressDialog(); }

Q_SIGNALS:
    void finished();

private:
    void Report(const DeletionPlan& plan, const std::vector<DeleteResult>& results, bool cancelled);

    CGemmaryDoc& doc_;
    CGemmaryView* view_;
    BackgroundJob job_;
    int progressFiles_ = kProgressFiles;
    std::function<void(int)> tap_;
};

} // namespace gemmary
