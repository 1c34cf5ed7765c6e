/*
 * Builds a deletion plan from duplicate groups by asking the keep rules which file stays and which
 * others are protected, and sending the rest to go.
 */
#include "actions/KeepPlan.h"

namespace gemmary {

KeepPlan PlanKeeping(const std::vector<DuplicateGroup>& groups, const KeepRules& keep)
{
    KeepPlan out;
    for (const DuplicateGroup& group : groups) {
        const std::size_t kept = keep.KeptIndex(group);
        DeletionGroup planned;
        for (std::size_t i = 0; i < group.files.size(); ++i) {
            const FileRecord& file = group.files[i];
            // The kept file first among those that stay: it is the copy the others are checked against.
            if (i == kept)
                planned.staying.insert(planned.staying.begin(), DeleteTarget::Of(file));
            else if (keep.IsProtected(file))
                planned.staying.push_back(DeleteTarget::Of(file));
            else
                planned.going.push_back(DeleteTarget::Of(file));
        }
        if (planned.going.empty())
            continue;
        // Numbers run on across groups: two files going in the first group and one in the next
        // give rows 0, 1 and 2.
        for (std::size_t i = 0; i < planned.going.size(); ++i)
            out.plan.rows.push_back(int(out.plan.rows.size()));
        // Added only for groups that enter the plan, so `kept` and `plan.groups` share indexes.
        out.kept.push_back(group.files[kept].path());
        out.plan.groups.push_back(std::move(planned));
    }
    return out;
}

} // namespace gemmary
