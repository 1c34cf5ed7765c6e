#include "app/CGemmaryView.h"

#include "dialogs/SearchSheet.h"
#include "engine/Texts.h"
#include "view/GroupGlyphDelegate.h"
#include "view/WidestText.h"

#include <QHeaderView>

#include <charconv>

namespace gemmary {

CGemmaryView::CGemmaryView(QWidget* parent) : CQxListViewView(parent), settings_(LoadUserSearchSettings())
{
    setObjectName(QStringLiteral("results"));
    setAccessibleName(QStringLiteral("Duplicate files"));
    setModel(&model_);
    setItemDelegate(new GroupGlyphDelegate(ResultsModel::kGroupRoleRole, this));
    const int glyph = GroupGlyphDelegate::GlyphSize(fontMetrics());
    verticalHeader()->setDefaultSectionSize(std::max(verticalHeader()->defaultSectionSize(), glyph + 2));
    AutoSizeColumns(-1);
    sheet_ = [this](SearchSettings& settings) {
        CSearchSheet sheet(settings, window());
        return sheet.exec() == QDialog::Accepted;
    };
}

CGemmaryView::~CGemmaryView() = default;

bool CGemmaryView::SaveSettings() const { return SaveUserSearchSettings(settings_); }

void CGemmaryView::OnSearch()
{
    if (isSearching())
        return; // one search at a time
    // The sheet works on a copy: Cancel changes nothing.
    SearchSettings edited = settings_;
    if (!sheet_(edited))
        return;
    settings_ = edited;
    SaveSettings();
    RunSearch();
}

void CGemmaryView::RunSearch()
{
    if (isSearching())
        return;
    if (!runner_)
        runner_ = std::make_unique<JobSearchRunner>(window());
    abandoned_ = false;
    model_.Clear();
    Q_EMIT searchStarted();
    SearchRun run = runner_->Run(settings_);
    if (!abandoned_)
        ShowSearch(std::move(run));
    Q_EMIT searchFinished();
}

void CGemmaryView::ShowSearch(SearchRun run)
{
    const SearchResult::Outcome outcome = run.result.outcome;
    unreadableCount_ = std::max<qint64>(run.result.unreadableFiles, run.unreadable.size());
    unreadable_ = std::move(run.unreadable);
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
    AutoSizeColumns(-1);
    UpdateStatusText();
    Q_EMIT unreadableChanged(unreadableCount_);
}

void CGemmaryView::AbandonSearch()
{
    if (!isSearching())
        return;
    abandoned_ = true;
    runner_->Cancel();
}

void CGemmaryView::UpdateStatusText() { Q_EMIT statusTextChanged(StatusText(duplicateCount_, duplicateBytes_)); }

int CGemmaryView::ContentWidth(int column) const
{
    const ResultRows& rows = model_.rows();
    const int count = rows.count();
    if (count == 0)
        return 0;
    const QFontMetrics metrics = fontMetrics();
    const ByteAdvances advances(metrics);
    const auto exact = [&](int row) { return metrics.horizontalAdvance(model_.CellText(row, column)); };
    int text = 0;
    switch (column) {
    case 0:
        text = WidestText(count, [&](int row) {
            const FileRecord& r = rows.record(row);
            return advances.Estimate(r.folder().data(), r.folder().size()) +
                   advances.Estimate(r.name().data(), r.name().size());
        }, exact);
        break;
    case 1: {
        // Dates differ in their digits only, which most fonts draw equally wide: a spread of
        // samples finds the widest.
        const int step = std::max(1, count / 2048);
        for (int row = 0; row < count; row += step)
            text = std::max(text, exact(row));
        text = std::max(text, exact(count - 1));
        break;
    }
    default:
        text = WidestText(count, [&](int row) {
            if (rows.role(row) != GroupRole::Head)
                return 0;
            const FileRecord& r = rows.record(row);
            char buffer[24];
            const auto end = column == 2 ? std::to_chars(buffer, buffer + sizeof buffer, r.size.bytes).ptr
                             : column == 3 ? std::to_chars(buffer, buffer + sizeof buffer, r.crc(), 16).ptr
                                           : std::to_chars(buffer, buffer + sizeof buffer, r.checksum(), 16).ptr;
            return advances.Estimate(buffer, end - buffer);
        }, exact);
        break;
    }
    const int width = text + CellPadding(column);
    return width;
}

} // namespace gemmary
