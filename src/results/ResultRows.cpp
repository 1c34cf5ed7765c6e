#include "results/ResultRows.h"

#include "engine/DisplayPath.h"

#include <charconv>
#include <cstring>

namespace gemmary {

void ResultRows::Assign(SearchResult result)
{
    rows_.clear();
    result_ = std::move(result);
    std::size_t total = 0;
    for (const DuplicateGroup& group : result_.groups)
        total += group.files.size();
    rows_.reserve(total);
    for (const DuplicateGroup& group : result_.groups) {
        const std::size_t n = group.files.size();
        for (std::size_t i = 0; i < n; ++i) {
            const GroupRole role = i == 0 ? GroupRole::Head : i + 1 == n ? GroupRole::Last : GroupRole::Member;
            rows_.push_back({&group.files[i], role});
        }
    }
}

void ResultRows::Clear()
{
    rows_ = {};
    result_ = {};
}

RowCellTexts ResultRows::cells(int index, const QLocale& locale) const
{
    const ResultRow& r = row(index);
    return RowCells(*r.record, r.role == GroupRole::Head, locale);
}

namespace {

char* Put(char* to, QByteArrayView text)
{
    if (!text.isEmpty())
        std::memcpy(to, text.data(), std::size_t(text.size()));
    return to + text.size();
}

} // namespace

void ResultRows::AppendRowText(int index, QByteArray& out, char separator, DateTexts& dates, PathForm form) const
{
    // Copy and Find make this text for every row: its length first, then one write into place.
    const ResultRow& r = row(index);
    const FileRecord& record = *r.record;
    QByteArrayView folder = record.folder();
    QByteArrayView name = record.name();
    QByteArray shown;
    if (form == PathForm::Shown && !(ShowsAsItself(folder) && ShowsAsItself(name))) {
        AppendDisplayPath(shown, folder);
        AppendDisplayPath(shown, name);
        folder = shown;
        name = folder.last(0);
    }
    const auto [date, time] = dates.Parts(record.writeTime);
    char numbers[3][24];
    qsizetype numberLengths[3] = {};
    if (r.role == GroupRole::Head) {
        numberLengths[0] = std::to_chars(numbers[0], numbers[0] + 24, record.size.bytes).ptr - numbers[0];
        numberLengths[1] = std::to_chars(numbers[1], numbers[1] + 24, record.crc(), 16).ptr - numbers[1];
        numberLengths[2] = std::to_chars(numbers[2], numbers[2] + 24, record.checksum(), 16).ptr - numbers[2];
    }
    const qsizetype dateLength = date.isNull() ? 0 : date.size() + 1 + time.size();
    const qsizetype length = folder.size() + name.size() + 1 + dateLength + 1 + numberLengths[0] + 1 +
                             numberLengths[1] + 1 + numberLengths[2] + 2;
    const qsizetype at = out.size();
    out.resize(at + length);
    char* to = out.data() + at;
    to = Put(to, folder);
    to = Put(to, name);
    *to++ = separator;
    if (!date.isNull()) {
        to = Put(to, date);
        *to++ = ' ';
        to = Put(to, time);
    }
    for (int i = 0; i < 3; ++i) {
        *to++ = separator;
        to = Put(to, QByteArrayView(numbers[i], numberLengths[i]));
    }
    *to++ = '\r';
    *to++ = '\n';
    Q_ASSERT(to == out.data() + out.size());
}

void ResultRows::Remove(const RowRemoval& plan)
{
    for (const auto& [index, role] : plan.roleChanges)
        rows_[std::size_t(index)].role = role;
    std::size_t to = 0;
    auto removed = plan.removed.begin();
    for (std::size_t from = 0; from < rows_.size(); ++from) {
        if (removed != plan.removed.end() && std::size_t(*removed) == from) {
            ++removed;
            continue;
        }
        rows_[to++] = rows_[from];
    }
    rows_.resize(to);
}

void ResultRows::RemoveRange(int first, int last)
{
    rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
}

} // namespace gemmary
