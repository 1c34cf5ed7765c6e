#pragma once
// The Paths page of the search sheet: one row per path-list entry, Add/Edit/Delete through the
// folder picker, and the File Mask box.

#include <QStringListModel>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace gemmary {

// The rows: plain texts, one column headed "Filter Paths", not edited in place.
class PathRowsModel final : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

class CPathsPage : public QWidget {
    Q_OBJECT
public:
    CPathsPage(const QString& pathList, const QString& fileMask, QWidget* parent = nullptr);

    // What the page holds now, as the settings store it.
    QString pathListText() const;
    QString fileMaskText() const;

    QStringList rows() const { return model_->stringList(); }
    int selectedRow() const; // -1 when none
    QAbstractItemModel* model() const { return model_; }
    QTreeView* list() const { return list_; }

    void OnAdd();
    void OnEdit();
    void OnDelete();
    // "...": the include/exclude dialog on the box's current text.
    void OnEditMasks();

    // Where the include/exclude dialog's test starts: the first row that is a folder.
    QString TestRoot() const;

    // The width the longest path or the heading needs.
    int contentWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitColumn();
    void SelectRow(int row);

    PathRowsModel* model_;
    QTreeView* list_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QLineEdit* mask_;
    QPushButton* maskEditor_;
};

} // namespace gemmary
