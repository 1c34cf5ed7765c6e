#pragma once
// One folder's path and the names listed in it, stored once and shared by the records of its
// files. A record then costs a reference and an offset instead of two strings of its own.

#include "engine/records/FileTypes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <utility>

namespace gemmary {

class FolderText {
public:
    FolderText() = default;
    // `folder` ends with "/"; `names` holds the names one after the other, each ended by a NUL.
    // `id` is the folder's own identity as the walk found it, when known.
    static FolderText Make(QByteArrayView folder, QByteArrayView names, FileId id = {});

    FolderText(const FolderText& other) noexcept : node_(other.node_) { Retain(); }
    FolderText(FolderText&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    FolderText& operator=(FolderText other) noexcept
    {
        std::swap(node_, other.node_);
        return *this;
    }
    ~FolderText() { Release(); }

    bool isNull() const { return node_ == nullptr; }
    QByteArrayView folder() const;
    FileId folderId() const;
    // The name that starts `offset` bytes into `names` (as given to Make).
    const char* nameAt(quint32 offset) const;

private:
    struct Node;
    void Retain() const;
    void Release();

    Node* node_ = nullptr;
};

} // namespace gemmary
