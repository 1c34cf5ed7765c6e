#pragma once
// A compiled mask list: which files a search looks at.
// Texts are UTF-8 bytes; "/" is the folder separator and "\" is accepted for it in mask texts.
// Paths use "/" only: a "\" inside a path is an ordinary character of a name.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <string>
#include <vector>

namespace gemmary {

class FileMask;

// Which entry of the mask list settled a file, and how.
struct MaskDecision {
    bool accepted = false;
    // Index of the deciding entry among the text's ";" pieces (empty pieces counted), or -1 when
    // no entry matched (the file is then left out).
    qsizetype entry = -1;

    bool operator==(const MaskDecision&) const = default;
};

class MaskList {
public:
    MaskList();
    ~MaskList();
    MaskList(MaskList&&) noexcept;
    MaskList& operator=(MaskList&&) noexcept;

    // Builds the list from a mask-list text for one search root (the folder being walked, as
    // written in the path list or the expansion). Folder parts match relative to that root.
    void Build(QByteArrayView maskText, QByteArrayView searchRoot);
    // True when the list accepts the file: the last mask that matches decides; none = rejected.
    // Not const: the patterns keep their match state between calls (one file at a time).
    bool Accepts(QByteArrayView fullPath);
    // The same answer as Accepts, with the entry that gave it: the last one that matches.
    MaskDecision Decide(QByteArrayView fullPath);

    // True when some mask names folders: its answer for a file then depends on the search root.
    bool hasFolderParts() const { return anyFolderPart_; }

    qsizetype size() const { return qsizetype(masks_.size()); }
    const FileMask& at(qsizetype i) const { return *masks_[size_t(i)]; }

private:
    // Prepares name_ and folder_ for the masks.
    void Prepare(QByteArrayView fullPath);

    std::vector<std::unique_ptr<FileMask>> masks_;
    std::vector<qsizetype> entries_; // for each mask, the index of its piece in the text
    qsizetype rootLength_ = 0; // in characters
    bool anyFolderPart_ = false;
    // Reused for every path, so that Accepts does not allocate once warmed up.
    std::u32string path_;
    std::u32string name_;
    std::u32string folder_;
};

} // namespace gemmary
