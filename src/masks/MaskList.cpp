#include "masks/MaskList.h"

#include "base/PathText.h"

#include <algorithm>

namespace gemmary {

// Reused for every path, so that matching does not allocate once warmed up.
struct MaskList::Subject {
    std::u32string path;
    std::u32string name;
    std::u32string folder;
};

MaskList::MaskList() = default;
MaskList::~MaskList() = default;
MaskList::MaskList(MaskList&&) noexcept = default;
MaskList& MaskList::operator=(MaskList&&) noexcept = default;

void MaskList::Build(QByteArrayView maskText, QByteArrayView searchRoot)
{
    masks_.clear();
    entries_.clear();
    anyFolderPart_ = false;

    // The root's own characters are never compared; a root written with a final "/" counts one less,
    // so that the folder text below it always begins with its "/".
    const std::u32string root = DecodeChars(searchRoot);
    rootLength_ = qsizetype(root.size());
    if (!root.empty() && root.back() == U'/')
        --rootLength_;

    // The text is taken piece by piece, so that a long list is never held whole a second time.
    // ";" and "~" are single bytes that never occur inside a UTF-8 sequence, and a byte that is
    // not UTF-8 stands for itself alone, so cutting before decoding changes nothing.
    const auto pieces = [&](auto&& take) {
        for (qsizetype index = 0, start = 0;; ++index) {
            const qsizetype cut = maskText.indexOf(';', start);
            QByteArrayView piece = maskText.sliced(start, (cut < 0 ? maskText.size() : cut) - start);
            const bool include = piece.isEmpty() || piece.front() != '~';
            if (!include)
                piece = piece.sliced(1);
            if (!piece.isEmpty())
                take(index, piece, include);
            if (cut < 0)
                break;
            start = cut + 1;
        }
    };
    // Room for exactly the masks: a list may hold a million.
    size_t count = 0;
    pieces([&](qsizetype, QByteArrayView, bool) { ++count; });
    masks_.reserve(count);
    entries_.reserve(count);

    std::u32string entry;
    pieces([&](qsizetype index, QByteArrayView piece, bool include) {
        DecodeChars(piece, entry);
        // "\" is the other way to write the separator in a mask.
        std::replace(entry.begin(), entry.end(), U'\\', U'/');
        masks_.emplace_back(NormaliseMaskEntry(entry), include);
        anyFolderPart_ = anyFolderPart_ || masks_.back().hasFolderPart();
        entries_.push_back(index);
    });
}

const MaskList::Subject& MaskList::Prepare(QByteArrayView fullPath) const
{
    thread_local Subject subject;
    std::u32string& path = subject.path;
    DecodeChars(fullPath, path);
    const size_t slash = path.rfind(U'/');
    const size_t nameStart = slash == std::u32string::npos ? 0 : slash + 1;

    subject.name.clear();
    bool hasDot = false;
    for (size_t i = nameStart; i < path.size(); ++i) {
        hasDot = hasDot || path[i] == U'.';
        subject.name.push_back(FoldCase(path[i]));
    }
    if (!hasDot)
        subject.name.push_back(U'.');

    subject.folder.clear();
    if (anyFolderPart_) {
        // The folder text up to and including the last "/", less the root's characters.
        for (size_t i = size_t(rootLength_); i < nameStart; ++i)
            subject.folder.push_back(FoldCase(path[i]));
    }
    return subject;
}

bool MaskList::Accepts(QByteArrayView fullPath) const
{
    if (masks_.empty())
        return false;
    const Subject& subject = Prepare(fullPath);
    const MaskSubject file{subject.name, subject.folder};
    bool accepted = false;
    for (const FileMask& mask : masks_) {
        // Only a mask that could change the state is tested.
        if (mask.include() != accepted && mask.Matches(file))
            accepted = !accepted;
    }
    return accepted;
}

MaskDecision MaskList::Decide(QByteArrayView fullPath) const
{
    if (masks_.empty())
        return {};
    const Subject& subject = Prepare(fullPath);
    const MaskSubject file{subject.name, subject.folder};
    for (size_t i = masks_.size(); i-- > 0;) {
        if (masks_[i].Matches(file))
            return {masks_[i].include(), entries_[i]};
    }
    return {};
}

} // namespace gemmary
