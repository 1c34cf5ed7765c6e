#pragma once
// The results view of the main window: the document's rows, fitted to their texts, with the
// selection and the focus.

#include "results/ResultsModel.h"
#include "view/CQxListViewView.h"

#include <memory>
#include <vector>

namespace gemmary {

class CGemmaryDoc;
struct RowRemoval;

class CGemmaryView : public CQxListViewView {
    Q_OBJECT
public:
    // Shows `doc`, which outlives the view.
    explicit CGemmaryView(CGemmaryDoc& doc, QWidget* parent = nullptr);
    ~CGemmaryView() override;

    CGemmaryDoc& document() const { return doc_; }

    // Edit > Select All Duplicates: every row but the first of each group; a head loses the focus.
    void SelectDuplicates();
    // The record of the focused row (Open, Explore, Properties), or null.
    const FileRecord* FocusedRecord() const;
    // Find matches what the list shows: the path escaped as in its cell. Copy keeps the bytes.
    void AppendRowTexts(int first, int last, QByteArray& out) const override;
    QByteArray CopyText(const std::vector<std::pair<int, int>>& ranges) const override;

protected:
    int ContentWidth(int section) const override;
    void showEvent(QShowEvent* event) override;

private:
    // After a delete (the document's rowsDeleted): the rows in `stayed` (files that could not be
    // deleted) stay selected.
    void SelectAfterDelete(const RowRemoval& plan, const std::vector<int>& stayed);

    CGemmaryDoc& doc_;
    ResultsModel& model_; // the document's
    int focusBeforeDelete_ = -1;
    bool fitted_ = false;
    mutable std::unique_ptr<CellWriter> shownRows_; // the row texts Find searches
};

} // namespace gemmary
