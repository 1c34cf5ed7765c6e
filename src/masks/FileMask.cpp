/*
 * Compiles one mask entry into a name pattern and, where the entry has one, a folder pattern with
 * two options: any depth and subfolders. Matches() tests the name first and the folder only after
 * that. WildcardPattern::Covered() is called without a pattern object, so it has to be read right
 * after the Search() it belongs to. The include flag is stored but plays no part in matching.
 */
#include "masks/FileMask.h"

namespace gemmary {

namespace {

constexpr char32_t kSeparator = U'/';

bool IsTrimmedSpace(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r';
}

bool StartsWith(std::u32string_view text, std::u32string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The size test comes first because the subtraction would wrap round for a text shorter than the
// suffix.
bool EndsWith(std::u32string_view text, std::u32string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Builds anew rather than inserting at the front, which GCC 12 misreads (-Wrestrict).
std::u32string Prefixed(char32_t c, std::u32string_view text)
{
    std::u32string out;
    out.reserve(text.size() + 1);
    out.push_back(c);
    out.append(text);
    return out;
}

} // namespace

// "readme" becomes "readme." and ".txt" becomes "*.txt", while "a*" and "/temp/" stay as they are.
// The constructor does not apply these rules itself.
std::u32string NormaliseMaskEntry(std::u32string_view entry)
{
    std::u32string text(entry);
    const bool hasDot = text.find(U'.') != std::u32string::npos;
    if (!hasDot && text.find(U'*') == std::u32string::npos && !EndsWith(text, U"/"))
        text.push_back(U'.');
    else if (hasDot && StartsWith(text, U"."))
        text = Prefixed(U'*', text);
    return text;
}

FileMask::FileMask(std::u32string_view entry, bool include)
    : include_(include)
{
    // Trimming comes after the dot rules on purpose: " .txt" stays ".txt", the file of that name.
    while (!entry.empty() && IsTrimmedSpace(entry.front()))
        entry.remove_prefix(1);
    while (!entry.empty() && IsTrimmedSpace(entry.back()))
        entry.remove_suffix(1);

    std::u32string m(entry);
    if (m.find(kSeparator) != std::u32string::npos && m.front() != kSeparator)
        m = Prefixed(kSeparator, m);

    std::u32string folder;
    if (!m.empty() && m.front() == kSeparator) {
        m.erase(0, 1);
        bool folderDone = false;
        if (!EndsWith(m, U"/")) {
            const size_t last = m.rfind(kSeparator);
            if (last == std::u32string::npos) {
                // "/name": a file directly in the root.
                namePart_ = m;
                folder.assign(1, kSeparator);
                folderDone = true;
            } else {
                namePart_ = m.substr(last + 1);
                m.resize(last + 1);
            }
        }
        if (!folderDone) {
            if (m.size() > 1 && StartsWith(m, U"*/")) {
                anyDepth_ = true;
                m.erase(0, 2);
            }
            if (m.size() > 1 && EndsWith(m, U"/*/")) {
                withSubfolders_ = true;
                m.resize(m.size() - 2);
            }
            if (!m.empty()) {
                if (m.front() != kSeparator)
                    m = Prefixed(kSeparator, m);
                if (m.back() != kSeparator)
                    m.push_back(kSeparator);
            }
            folder = m;
        }
    } else {
        namePart_ = m;
    }

    // A folder alone, such as "/temp/", gets this name mask.
    if (namePart_.empty())
        namePart_.assign(U"*.*", 3);
    namePattern_ = WildcardPattern::Compile(namePart_);
    if (!folder.empty()) {
        hasFolderPart_ = true;
        folderPart_ = folder;
        folderPattern_ = std::make_unique<WildcardPattern>(WildcardPattern::Compile(folderPart_));
    }
}

bool FileMask::Matches(const MaskSubject& file) const
{
    const qsizetype nameLength = qsizetype(file.name.size());
    // Ending at the last character and covering the full length together mean the whole name
    // matched, not just a part of it.
    if (namePattern_.Search(file.name) != nameLength || WildcardPattern::Covered() != nameLength)
        return false;
    if (!hasFolderPart_)
        return true;

    // The start of the match is end minus covered. If "/temp/" is found in "/a/temp/" ending at 8
    // with 6 covered, the exact test fails (6 against 8), any depth passes (8 equals 8) and
    // subfolders alone fails (8 against 6).
    const qsizetype folderLength = qsizetype(file.folder.size());
    const qsizetype end = folderPattern_->Search(file.folder);
    if (end < 0)
        return false;
    const qsizetype covered = WildcardPattern::Covered();
    if (!anyDepth_ && !withSubfolders_)
        return covered == folderLength; // exactly that folder
    if (anyDepth_ && !withSubfolders_)
        return end == folderLength; // its last levels, at any depth
    if (!anyDepth_ && withSubfolders_)
        return end == covered; // the match starts at 0: that folder or one below it
    // With both options a match anywhere in the folder is enough.
    return true;
}

} // namespace gemmary
