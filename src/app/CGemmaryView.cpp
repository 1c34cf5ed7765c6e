#include "app/CGemmaryView.h"

#include "app/CGemmaryDoc.h"
#include "results/RowRemoval.h"
#include "results/RowSelection.h"
#include "results/RowSelectionModel.h"
#include "view/GroupGlyphDelegate.h"
#include "view/WidestText.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace gemmary {

CGemmaryView::CGemmaryView(CGemmaryDoc& doc, QWidget* parent)
    : CQxListViewView(parent), doc_(doc), model_(doc.results())
{
    setObjectName(QStringLiteral("results"));
    setAccessibleName(tr("Duplicate files"));
    setModel(&model_);
    setItemDelegate(new GroupGlyphDelegate(RoleNumber(ResultsRole::Group), this));
    const int glyph = GroupGlyphDelegate::GlyphSize(fontMetrics());
    verticalHeader()->setDefaultSectionSize(std::max(verticalHeader()->defaultSectionSize(), glyph + 2));
    connect(&doc_, &CGemmaryDoc::searchShown, this, [this] { AutoSizeColumns(-1); });
    connect(&doc_, &CGemmaryDoc::rowsAboutToBeDeleted, this, [this] {
        focusBeforeDelete_ = FocusedRow();
        // Cleared first, so the selection has nothing to follow through the removals.
        DeselectAll();
    });
    connect(&doc_, &CGemmaryDoc::rowsDeleted, this, &CGemmaryView::SelectAfterDelete);
}

CGemmaryView::~CGemmaryView() = default;

void CGemmaryView::showEvent(QShowEvent* event)
{
    CQxListViewView::showEvent(event);
    // The first fitting waits for the view's real width: the last column reaches its right edge.
    if (!fitted_) {
        fitted_ = true;
        AutoSizeColumns(-1);
    }
}

void CGemmaryView::SelectDuplicates()
{
    rowSelection()->SelectRows(DuplicateRows(model_.rows()), QItemSelectionModel::ClearAndSelect);
    const int focused = FocusedRow();
    if (focused >= 0 && model_.rows().role(focused) == GroupRole::Head)
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

const FileRecord* CGemmaryView::FocusedRecord() const
{
    const int focused = FocusedRow();
    return focused < 0 ? nullptr : &model_.rows().record(focused);
}

void CGemmaryView::SelectAfterDelete(const RowRemoval& plan, const std::vector<int>& stayed)
{
    const int focused = std::exchange(focusBeforeDelete_, -1);
    RowRanges keep;
    int firstKept = -1;
    for (const int row : stayed) {
        if (std::binary_search(plan.removed.begin(), plan.removed.end(), row))
            continue; // its group went: the file has no copy left in the list
        const int now = plan.NewRow(row);
        if (firstKept < 0)
            firstKept = now;
        keep.emplace_back(now, now);
    }
    rowSelection()->SelectRows(RowSet::FromRanges(std::move(keep)), QItemSelectionModel::ClearAndSelect);
    const int rows = model_.rowCount();
    int focus = firstKept;
    if (focus < 0 && rows > 0 && focused >= 0)
        focus = std::min(plan.NewRow(focused), rows - 1);
    if (focus >= 0)
        selectionModel()->setCurrentIndex(model_.index(focus, 0), QItemSelectionModel::NoUpdate);
}

void CGemmaryView::AppendRowTexts(int first, int last, QByteArray& out) const
{
    if (!shownRows_ || !(shownRows_->locale() == model_.locale()))
        shownRows_ = std::make_unique<CellWriter>(model_.locale(), kShownRows);
    model_.rows().AppendLines(first, last, *shownRows_, out);
}

QByteArray CGemmaryView::CopyText(const std::vector<std::pair<int, int>>& ranges) const
{
    return gemmary::CopyText(model_.rows(), ranges, model_.locale());
}

int CGemmaryView::ContentWidth(int section) const
{
    const ResultRows& rows = model_.rows();
    const int count = rows.count();
    if (count == 0)
        return 0;
    const Column column = kColumns[section];
    const QFontMetricsF metrics(font());
    const ByteAdvances advances(font());
    // The path in its own bytes (folder, then name): the estimate sees what needs an escape itself.
    CellWriter cells(model_.locale(), kCopiedRows);
    const auto cell = [&](int row) {
        const ResultRow& r = rows.row(row);
        return cells.Cell(*r.record, r.role, column);
    };
    const auto exact = [&](int row) { return TextWidth(metrics, model_.CellText(row, column)); };
    int text = 0;
    switch (column) {
    case Column::FileName: {
        // Files of one folder share its text: its estimate is remembered by the text's address.
        struct Slot {
            const char* folder = nullptr;
            int estimate = 0;
        };
        std::vector<Slot> folders(4096);
        QByteArray shown;
        text = WidestText(count, [&](int row) {
            const CellPieces path = cell(row);
            const QByteArrayView folder = path.parts[0];
            const QByteArrayView name = path.parts[1];
            Slot& slot = folders[(quintptr(folder.data()) >> 4) % folders.size()];
            if (slot.folder != folder.data())
                slot = {folder.data(), advances.EstimateShown(folder, shown)};
            return slot.estimate + advances.EstimateShown(name, shown);
        }, exact);
        break;
    }
    case Column::Date: {
        // Dates differ in their digits only, which most fonts draw equally wide: a spread of
        // samples finds the widest.
        const int step = std::max(1, count / 2048);
        for (int row = 0; row < count; row += step)
            text = std::max(text, exact(row));
        text = std::max(text, exact(count - 1));
        break;
    }
    case Column::Size:
    case Column::Crc:
    case Column::Checksum:
        text = WidestText(count, [&](int row) {
            const QByteArrayView number = cell(row).parts[0]; // empty but on a group's head
            return advances.Estimate(number.data(), number.size());
        }, exact);
        break;
    }
    return text + CellPadding(section);
}

} // namespace gemmary
