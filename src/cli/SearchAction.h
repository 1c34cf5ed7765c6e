#pragma once
// `search --action`: what happens to the files that are not kept, once the results are written.

#include "actions/KeepPlan.h"
#include "cli/Commands.h"
#include "cli/SearchOptions.h"

namespace gemmary::cli {

// --dry-run: one line per file to go, "ACTION\tPATH\tKEPT", on io.out.
void WritePlan(Io& io, const KeepPlan& plan, CliAction action);

// Acts on the plan's files through every check that keeps a copy; names each file left where it
// was on io.err, with its reason, and ends with one line of what was done. Returns the exit
// status: kExitOk when every file went, kExitFailed when any stayed.
int ActOnPlan(Io& io, const KeepPlan& plan, CliAction action, bool compareContents);

} // namespace gemmary::cli
