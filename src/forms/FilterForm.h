#pragma once
// The "Filter" page without its window: the five three-state attribute boxes, the texts of the four
// bound boxes and the order in which they are read back.

#include "engine/text/DateInput.h"
#include "engine/walk/FileFilter.h"

#include <QString>

#include <array>

namespace gemmary {

// One attribute box: the attribute must be clear, must be set, or does not matter.
enum class AttributeState { Clear = 0, Set = 1, Any = 2 };

// A click moves clear -> set -> any -> clear.
AttributeState NextAttributeState(AttributeState state);

// The boxes by attribute.
enum class FilterAttribute { ReadOnly, Hidden, System, Directory, Archive };
inline constexpr std::array<quint32, 5> kFilterAttributeBits = {Attr::ReadOnly, Attr::Hidden, Attr::System,
                                                                Attr::Directory, Attr::Archive};
using AttributeStates = std::array<AttributeState, 5>; // indexed by FilterAttribute

// Any when the bit is ignored, else Set when the pattern wants it, else Clear.
AttributeStates AttributeStatesOf(const FileFilter& filter);
// ignoreAttributes = the bits of the Any boxes, skipFilesMask = those of the Set boxes.
void StoreAttributeStates(const AttributeStates& states, FileFilter& filter);

inline AttributeState& StateOf(AttributeStates& states, FilterAttribute a) { return states[size_t(a)]; }
inline AttributeState StateOf(const AttributeStates& states, FilterAttribute a) { return states[size_t(a)]; }

enum class FilterBox { None, Before, After, Less, Greater };

struct FilterTexts {
    QString before;  // "&Before date:" -> minDateFilter
    QString after;   // "A&fter date:" -> maxDateFilter
    QString less;    // "&Less than:" -> minSizeFilter
    QString greater; // "&Greater than:" -> maxSizeFilter

    bool operator==(const FilterTexts&) const = default;
};

struct FilterFailure {
    FilterBox box = FilterBox::None; // the box to put the focus in
    int message = 0;                 // string id of the message to show; 0: no failure

    bool ok() const { return message == 0; }
    QString MessageText() const;
};

// The dates the page shows and reads: the user's short-date picture, with the year written in full
// so that a shown date reads back as the same date whatever its century.
DateContext FilterDateContext();
QString FullYearPicture(const QString& picture);

// The texts for the bounds of `filter`; a bound of 0 keeps the text the box last had.
FilterTexts TextsOfFilter(const FileFilter& filter, const FilterTexts& previous, const DateContext& context);

// Reads the texts into the bounds of `values` in the page's order: before, after, less, greater,
// then the sizes against each other. Stops at the first failure; the bounds read before it keep
// their new values. An empty box is no bound.
FilterFailure ReadFilterTexts(const FilterTexts& texts, const DateContext& context, FileFilter& values);

// A size box's byte count. Unlike ParseSize alone, a number it would hold to another value
// (beyond its range) and a negative count are refused too.
std::optional<qint64> ReadSizeText(const QString& text);

} // namespace gemmary
