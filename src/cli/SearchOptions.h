#pragma once
// The options that `search` and `list` share, read into a search request.

#include "engine/SearchDriver.h"
#include "results/KeepRules.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace gemmary {
class MountTable;
}

namespace gemmary::cli {

enum class OutputFormat { Text, Csv, Json };

// What --action does with every file that is not kept.
enum class CliAction { None, Trash, Delete };

struct SearchOptions {
    SearchRequest request;
    OutputFormat format = OutputFormat::Text;
    int threads = 0; // 0 = one per processor
    bool checksumCache = true; // the profile's setting, off with --no-cache
    KeepRules keep;            // --keep; empty: the groups as the search found them
    CliAction action = CliAction::None;
    bool dryRun = false;          // --dry-run: print what the action would do, touch nothing
    bool compareContents = true;  // the profile's "compare before delete"
    bool help = false;
};

struct ParseOutcome {
    std::optional<SearchOptions> options; // empty on a bad option or value
    QString error;                        // what to tell the user then
    bool profileError = false;            // the bad value is the saved profile's, not an option's
};

// `command` is "search" or "list" (list takes no --format other than text). Values not given
// come from the saved profile, or from the built-in defaults with --no-profile.
ParseOutcome ParseSearchOptions(const QByteArray& command, const QList<QByteArray>& args, const MountTable& mounts);

QString SearchHelpText(const QByteArray& command);

} // namespace gemmary::cli
