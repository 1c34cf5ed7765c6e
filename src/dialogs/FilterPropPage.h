#pragma once
// The "Filter" page of the search sheet: date, size and attribute bounds.

#include "engine/SearchSettings.h"
#include "forms/FilterForm.h"

#include <QCheckBox>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace gemmary {

// A three-state box that a click moves clear -> ticked -> indeterminate -> clear.
class AttributeBox : public QCheckBox {
    Q_OBJECT
public:
    explicit AttributeBox(const QString& text, QWidget* parent = nullptr);

    AttributeState state() const;
    void setState(AttributeState state);

protected:
    void nextCheckState() override;
};

class CFilterPropPage : public QWidget {
    Q_OBJECT
public:
    explicit CFilterPropPage(QWidget* parent = nullptr);

    // Shows the filter of `settings`; a bound of 0 leaves its box with the text it last had.
    void ShowData(const SearchSettings& settings);
    // Reads the boxes into the filter of `settings`. False: the page's message was shown, the focus
    // is in the box at fault with its text selected, and `settings` is unchanged.
    bool SaveData(SearchSettings& settings);
    // After a failed SaveData: the focus and the selection into the box at fault again (the sheet
    // calls it when it keeps the user on the page).
    void SelectFailedBox();
    // "Rese&t": a filter that leaves nothing out, on the page only.
    void Reset();

    // The clock and locale dates are read and shown with; the user's own unless set.
    void UseDateContext(const DateContext& context) { dateContext_ = context; }

    QLineEdit* box(FilterBox which) const;
    AttributeBox* attributeBox(FilterAttribute which) const { return attributes_[size_t(which)]; }
    QCheckBox* reverseBox() const { return reverse_; }
    // Whether searches keep and use the checksum cache; not a filter, so Reset leaves it.
    QCheckBox* cacheBox() const { return cache_; }
    QLabel* todayLabel() const { return today_; }

private:
    DateContext Context() const;
    void ShowValues();
    FilterTexts TypedTexts() const;

    FileFilter values_;
    FilterTexts texts_; // as last read from the boxes
    bool todayShown_ = false;
    FilterBox failedBox_ = FilterBox::None;
    std::optional<DateContext> dateContext_;

    QLabel* today_ = nullptr;
    QLineEdit* before_ = nullptr;
    QLineEdit* after_ = nullptr;
    QLineEdit* less_ = nullptr;
    QLineEdit* greater_ = nullptr;
    std::array<AttributeBox*, 5> attributes_{};
    QCheckBox* reverse_ = nullptr;
    QCheckBox* cache_ = nullptr;
};

} // namespace gemmary
