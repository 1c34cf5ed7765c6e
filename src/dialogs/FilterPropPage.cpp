/*
 * Edits the filter and the checksum cache switch of the search settings. ShowData copies the
 * filter into values_, and ShowValues puts that copy into the widgets. SaveData goes the other way
 * and writes to the caller's settings only when the typed dates and sizes could be read. ShowData
 * has to come first, because SaveData hands back the whole copy and the cache box as they stand.
 * Reset changes just the page's copy, so nothing reaches the settings before the next successful
 * save.
 */
#include "dialogs/FilterPropPage.h"

#include "desktop/UserPrompts.h"
#include "engine/text/Texts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gemmary {

namespace {

// Any leaves the switch and becomes the half-ticked state. AttributeBox::state() is the inverse,
// and the two must stay in step, or showing and saving a filter would change it.
Qt::CheckState CheckStateOf(AttributeState state)
{
    switch (state) {
    case AttributeState::Clear:
        return Qt::Unchecked;
    case AttributeState::Set:
        return Qt::Checked;
    case AttributeState::Any:
        break;
    }
    return Qt::PartiallyChecked;
}

} // namespace

AttributeBox::AttributeBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // Without this the user could not click back to the half-ticked state that stands for Any.
    setTristate(true);
}

AttributeState AttributeBox::state() const
{
    switch (checkState()) {
    case Qt::Unchecked:
        return AttributeState::Clear;
    case Qt::Checked:
        return AttributeState::Set;
    case Qt::PartiallyChecked:
        break;
    }
    return AttributeState::Any;
}

void AttributeBox::setState(AttributeState state) { setCheckState(CheckStateOf(state)); }

// Qt's own order is clear -> indeterminate -> ticked.
void AttributeBox::nextCheckState() { setState(NextAttributeState(state())); }

CFilterPropPage::CFilterPropPage(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(tr("Filter"));

    auto* group = new QGroupBox(tr(" Exclude Files "));
    // The %s stays in the label until ShowValues first replaces it with the date.
    today_ = new QLabel(tr("Modified Date (today is %s):"));

    auto makeBox = [] {
        auto* box = new QLineEdit;
        // Wide enough for a date of ten characters in the current font, plus 16 pixels for the
        // frame and margins.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 16);
        return box;
    };
    before_ = makeBox();
    after_ = makeBox();
    less_ = makeBox();
    greater_ = makeBox();
    // The buddy receives the focus when the label's Alt key is pressed. The keys on this page are
    // all different: Archive has A, so "After date" uses F.
    auto labelFor = [](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text);
        label->setBuddy(buddy);
        return label;
    };

    auto* bounds = new QGridLayout;
    bounds->addWidget(today_, 0, 0, 1, 4);
    bounds->addWidget(labelFor(tr("&Before date:"), before_), 1, 0);
    bounds->addWidget(before_, 1, 1);
    bounds->addWidget(labelFor(tr("A&fter date:"), after_), 1, 2);
    bounds->addWidget(after_, 1, 3);
    bounds->addWidget(new QLabel(tr("Size in bytes:")), 2, 0, 1, 4);
    bounds->addWidget(labelFor(tr("&Less than:"), less_), 3, 0);
    bounds->addWidget(less_, 3, 1);
    bounds->addWidget(labelFor(tr("&Greater than:"), greater_), 3, 2);
    bounds->addWidget(greater_, 3, 3);

    using A = FilterAttribute;
    // Files each box under its enum value. ShowValues and SaveData dereference every slot of
    // attributes_, so none may be left without a box.
    auto attribute = [this](A which, const QString& text) {
        auto* box = new AttributeBox(text);
        attributes_[size_t(which)] = box;
        return box;
    };
    auto* withAttributes = new QGroupBox(tr(" with attributes: "));
    auto* attributeGrid = new QGridLayout(withAttributes);
    attributeGrid->addWidget(attribute(A::ReadOnly, tr("&Read Only")), 0, 0);
    attributeGrid->addWidget(attribute(A::Archive, tr("&Archive")), 1, 0);
    attributeGrid->addWidget(attribute(A::Hidden, tr("&Hidden")), 0, 1);
    attributeGrid->addWidget(attribute(A::System, tr("&System")), 1, 1);
    attributeGrid->addWidget(attribute(A::Directory, tr("&Directory")), 0, 2);

    reverse_ = new QCheckBox(tr("Re&verse Filters"));
    auto* reset = new QPushButton(tr("Rese&t"));
    // Keeps Enter from pressing Reset when the page sits in a dialog, which would wipe what was
    // just typed.
    reset->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(reverse_);
    bottom->addStretch(1);
    bottom->addWidget(reset);

    auto* inside = new QVBoxLayout(group);
    inside->addLayout(bounds);
    inside->addWidget(withAttributes);
    inside->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    cache_ = new QCheckBox(tr("&Keep checksums, so that unchanged files are not read again"));
    cache_->setToolTip(tr("A search keeps what it computed of each file in your cache folder; the "
                          "next one reads only the files that changed."));
    layout->addWidget(cache_);
    layout->addStretch(1);

    // The attributes go column by column: Read Only, Archive, Hidden, System, Directory.
    // setTabOrder needs both widgets in one window, so this comes after the layouts have given all
    // of them a parent.
    QWidget* order[] = {before_,
                        after_,
                        less_,
                        greater_,
                        attributes_[size_t(A::ReadOnly)],
                        attributes_[size_t(A::Archive)],
                        attributes_[size_t(A::Hidden)],
                        attributes_[size_t(A::System)],
                        attributes_[size_t(A::Directory)],
                        reverse_,
                        reset,
                        cache_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(reset, &QPushButton::clicked, this, &CFilterPropPage::Reset);
}

// Null for FilterBox::None, which callers have to check.
QLineEdit* CFilterPropPage::box(FilterBox which) const
{
    switch (which) {
    case FilterBox::Before:
        return before_;
    case FilterBox::After:
        return after_;
    case FilterBox::Less:
        return less_;
    case FilterBox::Greater:
        return greater_;
    case FilterBox::None:
        break;
    }
    return nullptr;
}

// A context stored in dateContext_ takes precedence; otherwise a new one is fetched at each call.
DateContext CFilterPropPage::Context() const { return dateContext_ ? *dateContext_ : FilterDateContext(); }

// Filled by position, so the order must match the fields of FilterTexts.
FilterTexts CFilterPropPage::TypedTexts() const
{
    return {before_->text(), after_->text(), less_->text(), greater_->text()};
}

void CFilterPropPage::ShowData(const SearchSettings& settings)
{
    values_ = settings.filter;
    cache_->setChecked(settings.checksumCache);
    ShowValues();
}

void CFilterPropPage::ShowValues()
{
    const DateContext context = Context();
    const AttributeStates states = AttributeStatesOf(values_);
    for (size_t i = 0; i < attributes_.size(); ++i)
        attributes_[i]->setState(states[i]);
    // Any nonzero value ticks the box, and SaveData writes back 0 or 1: a stored 5 would return as
    // 1.
    reverse_->setChecked(values_.reverseFilters != 0);
    // Once per page: later shows keep the date of the first.
    if (!todayShown_) {
        today_->setText(today_->text().replace(QStringLiteral("%s"), FormatDate(FileTime{}, context)));
        todayShown_ = true;
    }
    // The previous texts go in together with the values, and the result replaces them for the next
    // call.
    texts_ = TextsOfFilter(values_, texts_, context);
    before_->setText(texts_.before);
    after_->setText(texts_.after);
    less_->setText(texts_.less);
    greater_->setText(texts_.greater);
}

// On failure values_ and texts_ already hold the new input, but `settings` is untouched and the
// result is false, so the caller can keep the page open.
bool CFilterPropPage::SaveData(SearchSettings& settings)
{
    AttributeStates states{};
    for (size_t i = 0; i < attributes_.size(); ++i)
        states[i] = attributes_[i]->state();
    StoreAttributeStates(states, values_);
    values_.reverseFilters = reverse_->isChecked() ? 1 : 0;
    texts_ = TypedTexts();

    const FilterFailure failure = ReadFilterTexts(texts_, Context(), values_);
    if (!failure.ok()) {
        UserPrompts::instance().ask(this, QMessageBox::Warning, Strings::Text(Strings::kAppTitle),
                                    failure.MessageText(), QMessageBox::Ok, QMessageBox::Ok);
        // Set after the message is closed, and kept until a later save changes it, so
        // SelectFailedBox can find the same box again. The focus moves last, since the message box
        // would take it away.
        failedBox_ = failure.box;
        SelectFailedBox();
        return false;
    }
    failedBox_ = FilterBox::None;
    settings.filter = values_;
    settings.checksumCache = cache_->isChecked();
    return true;
}

void CFilterPropPage::SelectFailedBox()
{
    if (QLineEdit* wrong = box(failedBox_)) {
        wrong->setFocus(Qt::OtherFocusReason);
        // With everything selected, the next key typed replaces the wrong text.
        wrong->selectAll();
    }
}

void CFilterPropPage::Reset()
{
    values_ = FileFilter{};
    values_.ignoreAttributes = Attr::All;
    values_.skipFilesMask = 0;
    values_.reverseFilters = 0;
    // Emptied before ShowValues, which would otherwise pass the old texts on to TextsOfFilter. The
    // cache box is not part of the filter and keeps its state.
    texts_ = {};
    ShowValues();
}

} // namespace gemmary
