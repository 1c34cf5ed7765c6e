#include "cli/Commands.h"
#include "cli/SearchAction.h"
#include "cli/SearchOptions.h"
#include "cli/TerminalProgress.h"

#include "base/PathText.h"
#include "engine/Progress.h"
#include "engine/SearchDriver.h"
#include "engine/cache/ChecksumCache.h"
#include "engine/system/Descriptors.h"
#include "engine/system/MountTable.h"
#include "engine/system/WorkerPool.h"
#include "engine/text/Texts.h"
#include "engine/walk/FileWalker.h"
#include "results/CellWriter.h"
#include "results/JsonText.h"


namespace gemmary::cli {

namespace {

QByteArray Hex(quint32 value) { return QByteArray::number(value, 16); }

// Writes group by group, so a large result never sits in memory twice.
void WriteText(Io& io, const SearchResult& result)
{
    QByteArray text;
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        text.clear();
        for (const FileRecord& file : result.groups[g].files)
            text.append(file.folder()).append(file.name()).append('\n');
        text += '\n';
        WriteOut(io, text);
    }
}

// The rows of the desktop program's CSV export, group after group.
void WriteCsv(Io& io, const SearchResult& result)
{
    CellWriter rows(QLocale::system(), kCsvRows);
    QByteArray text;
    for (const DuplicateGroup& group : result.groups) {
        text.clear();
        const std::size_t n = group.files.size();
        for (std::size_t i = 0; i < n; ++i)
            rows.AppendLine(group.files[i], RoleInGroup(i, n), text);
        WriteOut(io, text);
    }
}

// With keep rules, each group says which of its files (in search order) stays.
void WriteJson(Io& io, const SearchResult& result, const KeepRules& keep)
{
    WriteOut(io, "{\"groups\":[");
    QByteArray text;
    for (std::size_t g = 0; g < result.groups.size(); ++g) {
        const DuplicateGroup& group = result.groups[g];
        const FileRecord& head = group.files.front();
        text = g > 0 ? "," : "";
        text += "{\"size\":" + QByteArray::number(head.size.bytes) + ",\"crc\":\"" + Hex(head.crc()) +
                "\",\"checksum\":\"" + Hex(head.checksum()) + "\",\"files\":[";
        for (std::size_t i = 0; i < group.files.size(); ++i) {
            if (i > 0)
                text += ',';
            text += JsonString(group.files[i].path());
        }
        text += ']';
        if (!keep.isEmpty())
            text += ",\"keep\":" + QByteArray::number(qulonglong(keep.KeptIndex(group)));
        text += '}';
        WriteOut(io, text);
    }
    WriteOut(io, "],\"duplicateCount\":" + QByteArray::number(result.duplicateCount) +
                   ",\"duplicateBytes\":" + QByteArray::number(result.duplicateBytes) + "}\n");
}

// The summary line: the status-bar text, and "0 ... (0 bytes)" rather than nothing.
QByteArray Summary(const SearchResult& result)
{
    QString text = StatusText(result.duplicateCount, result.duplicateBytes);
    if (text.isEmpty())
        text = QString::asprintf("%d duplicate file(s) found  (%s)", 0, qPrintable(SizeText(0)));
    return text.toUtf8() + '\n';
}

// Names what the search had to pass over, when it was anything.
QByteArray SkippedNote(const WalkStats& walk, qint64 unreadable)
{
    const qint64 skipped = walk.foldersSkipped + walk.entriesSkipped + unreadable;
    if (skipped == 0)
        return {};
    return "gemmary-cli: passed over " + QByteArray::number(walk.foldersSkipped) + " folder(s) and " +
           QByteArray::number(walk.entriesSkipped + unreadable) + " file(s) that could not be read\n";
}

// Parses, and answers --help and bad options. Returns the options, or the exit status.
std::optional<SearchOptions> Prepare(const QByteArray& command, const QList<QByteArray>& args,
                                     const MountTable& mounts, Io& io, int& status)
{
    ParseOutcome parsed = ParseSearchOptions(command, args, mounts);
    if (!parsed.options) {
        // The message may quote a value given with bytes that are not UTF-8: they go back as given.
        Write(io.err, "gemmary-cli " + command + ": " + EncodePath(parsed.error) + "\n");
        if (!parsed.profileError)
            Write(io.err, "Run 'gemmary-cli " + command + " --help' for the options.\n");
        status = kExitUsage;
        return std::nullopt;
    }
    if (parsed.options->help) {
        WriteOut(io, SearchHelpText(command).toUtf8());
        status = FinishOut(io, command) ? kExitOk : kExitFailed;
        return std::nullopt;
    }
    if (parsed.options->request.paths.isEmpty()) {
        Write(io.err, "gemmary-cli " + command + ": there is nothing to search: name a folder, or save a path list "
                      "in Gemmary.\n");
        status = kExitFailed;
        return std::nullopt;
    }
    return std::move(parsed.options);
}

// A search that could list no folder at all did not run.
bool NothingWalked(const WalkStats& walk, Io& io, const QByteArray& command)
{
    if (walk.foldersVisited > 0)
        return false;
    Write(io.err, "gemmary-cli " + command + ": none of the paths could be read as a folder.\n");
    return true;
}

} // namespace

int RunSearch(const QList<QByteArray>& args, Io& io)
{
    int status = kExitOk;
    const MountTable mounts = MountTable::ReadSystem();
    const std::optional<SearchOptions> options = Prepare("search", args, mounts, io, status);
    if (!options)
        return status;
    TerminalProgress progress(io.err, io.errIsTerminal);
    NullLog log;
    CancelFlag cancel;
    SearchDriver driver(mounts, progress, log, cancel, options->threads);
    QString cacheNote;
    std::unique_ptr<ChecksumCache> cache;
    if (options->checksumCache)
        cache = ChecksumCache::Open(ChecksumCache::DefaultFile(), cacheNote);
    driver.UseCache(cache.get());
    SearchResult result = driver.Run(options->request);
    progress.Clear();
    // The cache only saves time: its trouble is one line, never the search's failure.
    if (cache && !cache->note().isEmpty())
        cacheNote = cache->note();
    if (!cacheNote.isEmpty())
        Write(io.err, "gemmary-cli search: " + cacheNote.toUtf8() + "\n");
    if (result.outcome == SearchResult::Outcome::Failed) {
        Write(io.err, "gemmary-cli search: " + result.error.toUtf8() + "\n");
        return kExitFailed;
    }
    if (NothingWalked(result.walk, io, "search"))
        return kExitFailed;

    // Planned on the search's order, which the keep rules' last tie-break is.
    KeepPlan plan;
    if (options->action != CliAction::None)
        plan = PlanKeeping(result.groups, options->keep);

    // Text and CSV show the kept file as the head; JSON keeps the search's order and names it.
    if (!options->keep.isEmpty() && options->format != OutputFormat::Json)
        options->keep.Order(result.groups);

    // The summary on stderr follows only results that were written whole.
    switch (options->format) {
    case OutputFormat::Text:
        WriteText(io, result);
        WriteOut(io, Summary(result));
        if (!FinishOut(io, "search"))
            return kExitFailed;
        break;
    case OutputFormat::Csv:
        WriteCsv(io, result);
        if (!FinishOut(io, "search"))
            return kExitFailed;
        Write(io.err, Summary(result));
        break;
    case OutputFormat::Json:
        WriteJson(io, result, options->keep);
        if (!FinishOut(io, "search"))
            return kExitFailed;
        Write(io.err, Summary(result));
        break;
    }
    Write(io.err, SkippedNote(result.walk, result.unreadableFiles));
    if (options->dryRun) {
        WritePlan(io, plan, options->action);
        return FinishOut(io, "search") ? kExitOk : kExitFailed;
    }
    if (options->action != CliAction::None)
        return ActOnPlan(io, plan, options->action, options->compareContents);
    return kExitOk;
}

int RunList(const QList<QByteArray>& args, Io& io)
{
    int status = kExitOk;
    const MountTable mounts = MountTable::ReadSystem();
    const std::optional<SearchOptions> options = Prepare("list", args, mounts, io, status);
    if (!options)
        return status;
    TerminalProgress progress(io.err, io.errIsTerminal);
    CancelFlag cancel;
    FileRecords records;
    FileWalker walker(records, cancel, progress, mounts);
    WorkerPool pool(options->threads);
    walker.UsePool(pool);
    RaiseOpenFileLimit();
    try {
        walker.Collect(options->request.paths, options->request.fileMask, options->request.filter);
    } catch (const OutOfDescriptors& e) {
        progress.Clear();
        Write(io.err, "gemmary-cli list: " + OutOfDescriptorsText(e.path()).toUtf8() + "\n");
        return kExitFailed;
    }
    progress.Clear();
    if (NothingWalked(walker.stats(), io, "list"))
        return kExitFailed;

    QByteArray out;
    for (const FileRecord& record : records) {
        out += record.path();
        out += '\n';
        if (out.size() > (64 << 10)) {
            WriteOut(io, out);
            out.clear();
        }
    }
    WriteOut(io, out);
    if (!FinishOut(io, "list"))
        return kExitFailed;
    Write(io.err, SkippedNote(walker.stats(), 0));
    return kExitOk;
}

} // namespace gemmary::cli
