/*
 * Keeps a folder's path and its files' names in one reference-counted heap block, which Make
 * fills, the returned views and pointers lead into, and the last Release frees.
 */
#include "engine/records/FolderText.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace gemmary {

struct FolderText::Node {
    std::atomic<quint32> refs;
    quint32 folderLength;
    FileId id;
    char text[1]; // the folder, then the names
};

FolderText FolderText::Make(QByteArrayView folder, QByteArrayView names, FileId id)
{
    // The last byte is for the closing zero: folder "/a/" with names "b\0" needs 3 + 2 + 1 bytes
    // of text, and nameAt(0) is text + 3.
    const std::size_t bytes = offsetof(Node, text) + std::size_t(folder.size()) + std::size_t(names.size()) + 1;
    void* memory = std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    Node* node = new (memory) Node{{1}, quint32(folder.size()), id, {0}};
    std::memcpy(node->text, folder.data(), std::size_t(folder.size()));
    if (!names.isEmpty())
        std::memcpy(node->text + folder.size(), names.data(), std::size_t(names.size()));
    node->text[folder.size() + names.size()] = '\0';
    FolderText result;
    result.node_ = node;
    return result;
}

QByteArrayView FolderText::folder() const
{
    return node_ ? QByteArrayView(node_->text, node_->folderLength) : QByteArrayView();
}

FileId FolderText::folderId() const { return node_ ? node_->id : FileId{}; }

const char* FolderText::nameAt(quint32 offset) const
{
    return node_ ? node_->text + node_->folderLength + offset : "";
}

void FolderText::Retain() const
{
    if (node_)
        node_->refs.fetch_add(1, std::memory_order_relaxed);
}

void FolderText::Release()
{
    // fetch_sub returns the count before subtracting, so 1 means the last holder; acquire-release
    // makes other threads' use of the block happen before its freeing.
    if (node_ && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        node_->~Node();
        std::free(node_);
    }
    // Makes a repeated Release do nothing.
    node_ = nullptr;
}

} // namespace gemmary
