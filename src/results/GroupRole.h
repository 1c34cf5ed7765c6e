#pragma once
// A row's place in its group of duplicates; also the index of the glyph drawn in front of it.

#include <QtGlobal>

#include <cstddef>

namespace gemmary {

enum class GroupRole : quint8 {
    Head = 0,   // the first file of a group
    Member = 1, // a further file that is not the last
    Last = 2,   // the last file of the group
};

// The role of file `index` of a group of `count` files.
constexpr GroupRole RoleInGroup(std::size_t index, std::size_t count)
{
    return index == 0 ? GroupRole::Head : index + 1 == count ? GroupRole::Last : GroupRole::Member;
}

} // namespace gemmary
