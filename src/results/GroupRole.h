#pragma once
// A row's place in its group of duplicates; also the index of the glyph drawn in front of it.

#include <QtGlobal>

namespace gemmary {

enum class GroupRole : quint8 {
    Head = 0,   // the first file of a group
    Member = 1, // a further file that is not the last
    Last = 2,   // the last file of the group
};

} // namespace gemmary
