#pragma once
// A compiled mask list: which files a search looks at.
// Texts are UTF-8 bytes; "/" is the folder separator and "\" is accepted for it in mask texts.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

namespace gemmary {

class FileMask;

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

private:
    std::vector<std::unique_ptr<FileMask>> masks_;
    qsizetype rootLength_ = 0; // in characters
};

} // namespace gemmary
