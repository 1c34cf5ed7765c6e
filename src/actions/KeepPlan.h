#pragma once
// The plan for acting on every copy that is not kept: in each group the kept file (by the keep
// rules, or the group's head without any) and the files below a keep folder stay, the others go.

#include "actions/DeletionPlan.h"
#include "results/KeepRules.h"

#include <vector>

namespace gemmary {

struct KeepPlan {
    DeletionPlan plan;
    // For each group of the plan, the file that the rules keep (one of its `staying`).
    std::vector<QByteArray> kept;
};

// Groups where nothing would go are left out. The plan's rows count the files to go, from 0, in
// the groups' order, so each result of an action names its file by that index.
KeepPlan PlanKeeping(const std::vector<DuplicateGroup>& groups, const KeepRules& keep);

} // namespace gemmary
