#pragma once
// Deletion plans made from files as they are now, as a search would have listed them.

#include "actions/DeletionPlan.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sys/stat.h>
#include <vector>

namespace gemmary::test {

// The file as a search would have listed it now.
inline DeleteTarget TargetOf(const QByteArray& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.constData(), &st), 0) << path.constData();
    return {path, FileId{quint64(st.st_dev), quint64(st.st_ino)}, FileSize{st.st_size},
            UtcToLocal(FileTime::fromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)),
            FileTime::fromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec), FileId{}};
}

inline std::vector<DeleteTarget> TargetsOf(std::initializer_list<QByteArray> paths)
{
    std::vector<DeleteTarget> targets;
    for (const QByteArray& path : paths)
        targets.push_back(TargetOf(path));
    return targets;
}

// Adds a group: `going` are its selected files, `staying` the others.
inline void AddGroup(DeletionPlan& plan, std::vector<DeleteTarget> going, std::vector<DeleteTarget> staying)
{
    for (std::size_t i = 0; i < going.size(); ++i)
        plan.rows.push_back(plan.fileCount());
    plan.groups.push_back(DeletionGroup{std::move(going), std::move(staying)});
}

inline DeletionPlan OneGroup(std::vector<DeleteTarget> going, std::vector<DeleteTarget> staying)
{
    DeletionPlan plan;
    AddGroup(plan, std::move(going), std::move(staying));
    return plan;
}

} // namespace gemmary::test
