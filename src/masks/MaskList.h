#pragma once
// A compiled mask list: which files a search looks at.
// Texts are UTF-8 bytes; "/" is the folder separator and "\" is accepted for it in mask texts.
// Paths use "/" only: a "\" inside a path is an ordinary character of a name.

#include "masks/FileMask.h"

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <vector>

namespace gemmary {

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
    // The match state is the thread's: threads may share one list.
    bool Accepts(QByteArrayView fullPath) const;
    // The same answer as Accepts, with the entry that gave it: the last one that matches.
    MaskDecision Decide(QByteArrayView fullPath) const;

    // True when some mask names folders: its answer for a file then depends on the search root.
    bool hasFolderParts() const { return anyFolderPart_; }

    qsizetype size() const { return qsizetype(masks_.size()); }
    const FileMask& at(qsizetype i) const { return masks_[size_t(i)]; }

private:
    struct Subject;
    // The file as the masks see it, in the thread's buffers.
    const Subject& Prepare(QByteArrayView fullPath) const;

    std::vector<FileMask> masks_;
    std::vector<qsizetype> entries_; // for each mask, the index of its piece in the text
    qsizetype rootLength_ = 0; // in characters
    bool anyFolderPart_ = false;
};

} // namespace gemmary
