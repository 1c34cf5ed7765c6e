#include "masks/MaskList.h"

#include "engine/PathText.h"
#include "masks/FileMask.h"

namespace gemmary {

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

    // "\" is the other way to write the separator in a mask; 0x5C never occurs inside a UTF-8
    // sequence, so replacing the byte is safe before decoding.
    QByteArray bytes = maskText.toByteArray();
    bytes.replace('\\', '/');
    const std::u32string text = DecodeChars(bytes);

    std::u32string_view rest(text);
    for (qsizetype index = 0;; ++index) {
        const size_t cut = rest.find(U';');
        std::u32string_view piece = rest.substr(0, cut);
        bool include = true;
        if (!piece.empty() && piece.front() == U'~') {
            include = false;
            piece.remove_prefix(1);
        }
        if (!piece.empty()) {
            auto mask = std::make_unique<FileMask>(NormaliseMaskEntry(piece), include);
            anyFolderPart_ = anyFolderPart_ || mask->hasFolderPart();
            masks_.push_back(std::move(mask));
            entries_.push_back(index);
        }
        if (cut == std::u32string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
}

void MaskList::Prepare(QByteArrayView fullPath)
{
    DecodeChars(fullPath, path_);
    const size_t slash = path_.rfind(U'/');
    const size_t nameStart = slash == std::u32string::npos ? 0 : slash + 1;

    name_.clear();
    bool hasDot = false;
    for (size_t i = nameStart; i < path_.size(); ++i) {
        hasDot = hasDot || path_[i] == U'.';
        name_.push_back(FoldCase(path_[i]));
    }
    if (!hasDot)
        name_.push_back(U'.');

    folder_.clear();
    if (anyFolderPart_) {
        // The folder text up to and including the last "/", less the root's characters.
        for (size_t i = size_t(rootLength_); i < nameStart; ++i)
            folder_.push_back(FoldCase(path_[i]));
    }
}

bool MaskList::Accepts(QByteArrayView fullPath)
{
    if (masks_.empty())
        return false;
    Prepare(fullPath);
    const MaskSubject file{name_, folder_};
    bool accepted = false;
    for (const auto& mask : masks_) {
        // Only a mask that could change the state is tested.
        if (mask->include() != accepted && mask->Matches(file))
            accepted = !accepted;
    }
    return accepted;
}

MaskDecision MaskList::Decide(QByteArrayView fullPath)
{
    if (masks_.empty())
        return {};
    Prepare(fullPath);
    const MaskSubject file{name_, folder_};
    for (size_t i = masks_.size(); i-- > 0;) {
        if (masks_[i]->Matches(file))
            return {masks_[i]->include(), entries_[i]};
    }
    return {};
}

} // namespace gemmary
