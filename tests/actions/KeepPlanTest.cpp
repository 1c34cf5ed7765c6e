// The plan for acting on every copy that is not kept: what goes, what stays, and which copy the
// others are checked against first.

#include "actions/KeepPlan.h"

#include "results/ResultFixtures.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

using test::MakeRecord;

std::vector<QByteArray> Paths(const std::vector<DeleteTarget>& targets)
{
    std::vector<QByteArray> paths;
    for (const DeleteTarget& target : targets)
        paths.push_back(target.path);
    return paths;
}

DuplicateGroup Group(const std::vector<QByteArray>& paths)
{
    DuplicateGroup group;
    for (const QByteArray& path : paths)
        group.files.push_back(MakeRecord(path, 10));
    return group;
}

KeepRules Rules(const char* text)
{
    KeepRules::Parsed parsed = KeepRules::Parse(text, "/work");
    EXPECT_TRUE(parsed.rules) << parsed.error.toStdString();
    return parsed.rules ? std::move(*parsed.rules) : KeepRules();
}

// The kept file leads the files that stay, so it is the copy each file to go is compared with;
// files below a keep folder stay too; a group where nothing would go is left out.
TEST(KeepPlan, KeepsTheChosenFileAndEveryProtectedOneAndActsOnTheRest)
{
    const std::vector<DuplicateGroup> groups{
        Group({"/h/Downloads/a", "/h/Safe/a", "/h/Photos/a", "/h/tmp/a"}),
        Group({"/h/Safe/b", "/h/Photos/b"}),
        Group({"/h/x/c", "/h/y/c"}),
    };
    const KeepPlan planned = PlanKeeping(groups, Rules("in=/h/Photos,in=/h/Safe"));
    ASSERT_EQ(planned.plan.groups.size(), 2u);
    EXPECT_EQ(Paths(planned.plan.groups[0].going), (std::vector<QByteArray>{"/h/Downloads/a", "/h/tmp/a"}));
    EXPECT_EQ(Paths(planned.plan.groups[0].staying), (std::vector<QByteArray>{"/h/Photos/a", "/h/Safe/a"}));
    EXPECT_EQ(Paths(planned.plan.groups[1].going), (std::vector<QByteArray>{"/h/y/c"}));
    EXPECT_EQ(Paths(planned.plan.groups[1].staying), (std::vector<QByteArray>{"/h/x/c"}));
    EXPECT_EQ(planned.kept, (std::vector<QByteArray>{"/h/Photos/a", "/h/x/c"}));
    EXPECT_EQ(planned.plan.rows, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(planned.plan.byteCount(), 30);

    // Without rules the head of each group stays.
    const KeepPlan plain = PlanKeeping(groups, KeepRules());
    ASSERT_EQ(plain.plan.groups.size(), 3u);
    EXPECT_EQ(plain.kept, (std::vector<QByteArray>{"/h/Downloads/a", "/h/Safe/b", "/h/x/c"}));
    EXPECT_EQ(Paths(plain.plan.groups[0].going), (std::vector<QByteArray>{"/h/Safe/a", "/h/Photos/a", "/h/tmp/a"}));
    EXPECT_EQ(plain.plan.fileCount(), 5);
}

} // namespace
} // namespace gemmary
