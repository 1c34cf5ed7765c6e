#pragma once
// One entry of a folder listing, as the walk reads it from the file system.

#include "engine/records/FileTypes.h"

#include <QByteArray>

namespace gemmary {

struct ListingEntry {
    QByteArray name;      // the file system's bytes
    quint32 attributes = 0;
    FileTime creationTime; // UTC; 0 when the file system keeps none
    FileTime accessTime;   // UTC
    FileTime writeTime;    // UTC
    FileTime changeTime;   // UTC
    FileSize size;
    FileId id;
};

} // namespace gemmary
