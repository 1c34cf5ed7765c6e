#pragma once
// What a delete of selected rows is to do, group by group: the files that go and the files of the
// same group that stay. A file goes only while a copy of it stays, so the copies that stay are
// part of the plan.

#include "engine/records/FileRecord.h"
#include "results/RowSet.h"

#include <QByteArray>

#include <vector>

namespace gemmary {

class ResultRows;

// A file as the search found it, for the checks before it or its copy is relied on.
struct DeleteTarget {
    QByteArray path;
    FileId id;
    FileSize size;
    FileTime writeTime;  // local time, as the record keeps it
    FileTime changeTime; // UTC
    FileId folderId;     // the folder the search listed it in; zero when not known

    static DeleteTarget Of(const FileRecord& record);
};

struct DeletionGroup {
    std::vector<DeleteTarget> going;   // the selected files, in row order
    std::vector<DeleteTarget> staying; // the group's files that are not selected, in row order

    // Every file of the group is selected (the user said they all go): the last of `going` is the
    // copy the others are checked against, and it goes last.
    bool whole() const { return staying.empty(); }
};

struct DeletionPlan {
    std::vector<DeletionGroup> groups;
    // The row of each file to go, in the order of the groups' `going` lists (the order of a
    // delete's results).
    std::vector<int> rows;

    int fileCount() const { return int(rows.size()); }
    qint64 byteCount() const;
};

// The plan for deleting the rows of `selected` (ascending, disjoint ranges).
DeletionPlan PlanDeletion(const ResultRows& rows, const RowRanges& selected);

} // namespace gemmary
