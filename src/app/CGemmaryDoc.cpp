#include "app/CGemmaryDoc.h"

#include "engine/text/Texts.h"
#include "results/RowRemoval.h"

namespace gemmary {

CGemmaryDoc::CGemmaryDoc(QObject* parent) : QObject(parent), settings_(LoadUserSearchSettings())
{
    setObjectName(QStringLiteral("document"));
}

CGemmaryDoc::~CGemmaryDoc() = default;

bool CGemmaryDoc::SaveSettings() const { return SaveUserSearchSettings(settings_); }

QString CGemmaryDoc::statusText() const { return StatusText(duplicateCount_, duplicateBytes_); }

void CGemmaryDoc::ClearRows() { model_.Clear(); }

void CGemmaryDoc::ShowSearch(SearchRun run)
{
    const SearchResult::Outcome outcome = run.result.outcome;
    unreadableCount_ = std::max<qint64>(run.result.unreadableFiles, run.unreadable.size());
    unreadable_ = std::move(run.unreadable);
    cacheNote_ = std::move(run.cacheNote);
    if (outcome == SearchResult::Outcome::CancelledWhileCollecting) {
        // No rows: the totals describe the empty list, not an earlier search.
        model_.Clear();
        duplicateCount_ = 0;
        duplicateBytes_ = 0;
    } else {
        duplicateCount_ = run.result.duplicateCount;
        duplicateBytes_ = run.result.duplicateBytes;
        model_.SetResult(std::move(run.result));
    }
    Q_EMIT searchShown();
    Q_EMIT statusTextChanged(statusText());
    Q_EMIT unreadableChanged(unreadableCount_);
    Q_EMIT cacheNoteChanged(cacheNote_);
}

void CGemmaryDoc::RemoveDeletedRows(const RowRemoval& plan, const std::vector<int>& stayed)
{
    Q_EMIT rowsAboutToBeDeleted();
    model_.RemoveRows(plan);
    duplicateCount_ -= plan.countDrop;
    duplicateBytes_ -= plan.bytesDrop;
    Q_EMIT rowsDeleted(plan, stayed);
    Q_EMIT statusTextChanged(statusText());
}

} // namespace gemmary
