/*
 * Carries a FileFilter to the Filter page's boxes and back. Attribute bits become three-state
 * boxes through AttributeStatesOf() and return through StoreAttributeStates(), while the date and
 * size bounds travel as text through TextsOfFilter() and ReadFilterTexts(). Both text directions
 * take a DateContext, and a date reads back as the same day only if both are given the same
 * picture, which FilterDateContext() builds with a full year. Reading writes straight into the
 * caller's filter, bound by bound, so a failure part way leaves the earlier bounds changed.
 */
#include "forms/FilterForm.h"

#include "engine/text/Texts.h"

#include <limits>

namespace gemmary {

AttributeState NextAttributeState(AttributeState state)
{
    switch (state) {
    case AttributeState::Clear:
        return AttributeState::Set;
    case AttributeState::Set:
        return AttributeState::Any;
    // Any leaves the switch and wraps round to Clear, as would a value outside the enum.
    case AttributeState::Any:
        break;
    }
    return AttributeState::Clear;
}

// The ignore bit wins over the skip bit: an attribute with both bits set shows as Any, and storing
// the states again then drops its skip bit.
AttributeStates AttributeStatesOf(const FileFilter& filter)
{
    AttributeStates states{};
    for (size_t i = 0; i < kFilterAttributeBits.size(); ++i) {
        const quint32 bit = kFilterAttributeBits[i];
        states[i] = (filter.ignoreAttributes & bit) ? AttributeState::Any
            : (filter.skipFilesMask & bit)          ? AttributeState::Set
                                                    : AttributeState::Clear;
    }
    return states;
}

void StoreAttributeStates(const AttributeStates& states, FileFilter& filter)
{
    // Both masks are rebuilt from zero, so a bit outside kFilterAttributeBits does not survive a
    // store.
    filter.ignoreAttributes = 0;
    filter.skipFilesMask = 0;
    for (size_t i = 0; i < kFilterAttributeBits.size(); ++i) {
        if (states[i] == AttributeState::Any)
            filter.ignoreAttributes |= kFilterAttributeBits[i];
        else if (states[i] == AttributeState::Set)
            filter.skipFilesMask |= kFilterAttributeBits[i];
    }
}

QString FilterFailure::MessageText() const { return ok() ? QString() : Strings::Text(message); }

// Widens each unquoted run of "y" shorter than four to "yyyy": "d.M.yy" becomes "d.M.yyyy". Text
// between quotes is copied as it stands, and a doubled quote flips the flag twice, which leaves it
// as it was.
QString FullYearPicture(const QString& picture)
{
    QString result;
    bool literal = false;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        if (c == u'\'')
            literal = !literal;
        if (literal || c != u'y') {
            result += c;
            ++i;
            continue;
        }
        // The run is taken whole, since widening letter by letter would turn "yy" into eight
        // letters.
        qsizetype end = i;
        while (end < picture.size() && picture[end] == u'y')
            ++end;
        result += end - i >= 4 ? picture.mid(i, end - i) : QStringLiteral("yyyy");
        i = end;
    }
    return result;
}

DateContext FilterDateContext()
{
    DateContext context = DateContext::Current();
    context.picture = FullYearPicture(context.EffectivePicture());
    return context;
}

namespace {

// A count the size box reads back as the same count: past the 32-bit range of a plain number, in
// megabytes or kilobytes when it divides evenly.
QString SizeBoxText(qint64 bytes)
{
    constexpr qint64 kPlainMax = std::numeric_limits<qint32>::max();
    if (bytes <= kPlainMax)
        return QString::number(bytes);
    // Megabytes are tried first because whatever divides by 1048576 divides by 1024 too.
    // 3221225472 is past the plain range and gives "3072M", while 2147484672 divides by 1024 only
    // and gives "2097153K".
    if (bytes % 1048576 == 0 && bytes / 1048576 <= kPlainMax)
        return QString::number(bytes / 1048576) + u'M';
    if (bytes % 1024 == 0 && bytes / 1024 <= kPlainMax)
        return QString::number(bytes / 1024) + u'K';
    return QString::number(bytes);
}

} // namespace

FilterTexts TextsOfFilter(const FileFilter& filter, const FilterTexts& previous, const DateContext& context)
{
    // Starting from the previous texts is what keeps the text of a box whose bound is null.
    FilterTexts texts = previous;
    if (!filter.minDateFilter.isNull())
        texts.before = FormatDate(filter.minDateFilter, context);
    if (!filter.maxDateFilter.isNull())
        texts.after = FormatDate(filter.maxDateFilter, context);
    // Every count in full: a box that showed less than the stored value would store less next time.
    if (!filter.minSizeFilter.isNull())
        texts.less = SizeBoxText(filter.minSizeFilter.bytes);
    if (!filter.maxSizeFilter.isNull())
        texts.greater = SizeBoxText(filter.maxSizeFilter.bytes);
    return texts;
}

// Parses twice: ParseSize() decides whether the text is a size at all, then the count is worked
// out again here and must agree with it.
std::optional<qint64> ReadSizeText(const QString& text)
{
    const std::optional<qint64> read = ParseSize(text);
    if (!read)
        return std::nullopt;
    // The count as typed, without any holding to a range, to see whether ParseSize kept it.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 count = 0;
    bool tooLarge = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tests before multiplying, so count never overflows: 922337203685477580 may still take a
        // 7, which gives the 64-bit maximum, but not an 8. The scan runs on after an overflow so
        // that i still ends at the suffix.
        if (count > (kMax - digit) / 10)
            tooLarge = true;
        else
            count = count * 10 + digit;
    }
    if (i < text.size()) {
        // Whatever follows the digits, other than K or k, counts as megabytes here; text that
        // ParseSize() rejects has already been turned away above.
        const qint64 factor = (text[i] == u'K' || text[i] == u'k') ? 1024 : 1048576;
        if (count > kMax / factor)
            tooLarge = true;
        else
            count *= factor;
    }
    // "-0" passes as 0; any other negative count is refused.
    if (tooLarge || (negative && count != 0) || count != *read)
        return std::nullopt;
    return count;
}

namespace {

// Writes value only for an empty text, which clears the bound, or for a valid date. On failure the
// old bound stays and the result names the box.
FilterFailure ReadDate(const QString& text, bool endOfDay, const DateContext& context, FilterBox box, FileTime& value)
{
    if (text.isEmpty()) {
        value = FileTime{};
        return {};
    }
    DateCheck check = ValidateDate(text, context);
    if (!check.ok())
        return {box, check.message};
    // Must be set before the conversion, which works from the entry.
    check.entry.endOfDay = endOfDay;
    value = DateToFileTime(check.entry, context.utcOffset);
    return {};
}

// Follows the same contract as ReadDate(): empty clears, failure leaves value alone.
FilterFailure ReadSize(const QString& text, FilterBox box, FileSize& value)
{
    if (text.isEmpty()) {
        value = FileSize{};
        return {};
    }
    const std::optional<qint64> bytes = ReadSizeText(text);
    if (!bytes)
        return {box, Strings::kInvalidFileSize};
    value = FileSize{*bytes};
    return {};
}

} // namespace

FilterFailure ReadFilterTexts(const FilterTexts& texts, const DateContext& context, FileFilter& values)
{
    if (FilterFailure f = ReadDate(texts.before, false, context, FilterBox::Before, values.minDateFilter); !f.ok())
        return f;
    if (FilterFailure f = ReadDate(texts.after, true, context, FilterBox::After, values.maxDateFilter); !f.ok())
        return f;
    if (FilterFailure f = ReadSize(texts.less, FilterBox::Less, values.minSizeFilter); !f.ok())
        return f;
    if (FilterFailure f = ReadSize(texts.greater, FilterBox::Greater, values.maxSizeFilter); !f.ok())
        return f;
    const qint64 less = values.minSizeFilter.bytes;
    const qint64 greater = values.maxSizeFilter.bytes;
    // A size of 0 counts as no bound and skips the comparison, and equal sizes pass. 500 in Less
    // with 100 in Greater fails, with all four bounds already stored.
    if (less != 0 && greater != 0 && less > greater)
        return {FilterBox::Greater, Strings::kInvalidFileSize};
    return {};
}

} // namespace gemmary
