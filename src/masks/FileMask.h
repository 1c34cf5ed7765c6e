#pragma once
// One entry of a mask list: a file-name pattern and, optionally, a folder pattern matched against
// the file's folder below the search root. Texts here are code points with "/" as the separator.

#include "masks/WildcardPattern.h"

#include <memory>
#include <string>
#include <string_view>

namespace gemmary {

// One file as the masks see it, both parts folded with FoldCase.
struct MaskSubject {
    std::u32string_view name;   // the file name, "." appended when it has none
    std::u32string_view folder; // the folder below the root: "/" for a file directly in it
};

// The dot rules an entry goes through before it becomes a mask: "readme" means "readme." (no
// extension) and ".txt" means "*.txt". Texts with a "*" and folder-only texts stay as they are.
std::u32string NormaliseMaskEntry(std::u32string_view entry);

class FileMask {
public:
    // `entry` is a normalised entry text (NormaliseMaskEntry) without its "~".
    FileMask(std::u32string_view entry, bool include);

    bool Matches(const MaskSubject& file) const;

    bool include() const { return include_; }
    bool anyDepth() const { return anyDepth_; }
    bool withSubfolders() const { return withSubfolders_; }
    bool hasFolderPart() const { return hasFolderPart_; }
    // The parts as written, before folding; the folder part is empty when there is none.
    const std::u32string& namePart() const { return namePart_; }
    const std::u32string& folderPart() const { return folderPart_; }

private:
    bool include_;
    bool anyDepth_ = false;
    bool withSubfolders_ = false;
    bool hasFolderPart_ = false;
    std::u32string namePart_;
    std::u32string folderPart_;
    WildcardPattern namePattern_;
    std::unique_ptr<WildcardPattern> folderPattern_; // most masks have none: no room kept for it
};

} // namespace gemmary
