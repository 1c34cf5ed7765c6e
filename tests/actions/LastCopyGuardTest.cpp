#include "actions/LastCopyGuard.h"

#include "actions/PlanFixtures.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace gemmary {
namespace {

using test::AddGroup;
using test::OneGroup;
using test::TargetOf;
using test::TempTree;

// Any action, not only a delete, is handed the file in its open folder once the checks pass, and is
// never called for a file whose copies that stay are gone or whose contents differ.
TEST(LastCopyGuard, AnActionRunsOnlyOnFilesThatPassTheChecks)
{
    TempTree tree;
    const QByteArray kept = tree.file("kept", "same");
    const QByteArray copy = tree.file("sub/copy", "same");
    const QByteArray other = tree.file("sub/other", "diff");
    const QByteArray lost = tree.file("lost", "more");
    const QByteArray lostCopy = tree.file("lostCopy", "more");

    DeletionPlan plan = OneGroup({TargetOf(copy), TargetOf(other)}, {TargetOf(kept)});
    AddGroup(plan, {TargetOf(lost)}, {TargetOf(lostCopy)});
    ASSERT_EQ(::unlink(lostCopy.constData()), 0);

    std::vector<QByteArray> actedOn;
    const FileAction record = [&](const DeleteTarget& target, const CheckedFile& file, DeleteResult& result) {
        struct stat st {};
        ASSERT_EQ(::fstatat(file.folder, file.name.constData(), &st, AT_SYMLINK_NOFOLLOW), 0);
        EXPECT_EQ(st.st_ino, file.st.st_ino);
        EXPECT_TRUE((FileId{quint64(st.st_dev), quint64(st.st_ino)} == target.id));
        actedOn.push_back(target.path);
        result.outcome = DeleteOutcome::Deleted;
    };
    const std::atomic<bool> cancel = false;
    const auto results = ActOnCheckedFiles(plan, GuardOptions{}, cancel, record);

    EXPECT_EQ(actedOn, std::vector<QByteArray>{copy});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(results[1].outcome, DeleteOutcome::Changed);
    EXPECT_EQ(results[2].outcome, DeleteOutcome::NoCopyStays);
}

} // namespace
} // namespace gemmary
