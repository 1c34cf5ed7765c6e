/*
 * Turns the arguments of the search and list sub-commands into one SearchOptions, and holds their
 * help text. Values are layered: built-in defaults, over them the saved profile unless
 * --no-profile is given, over that the options on the command line. The small readers write into
 * the filter or set an error text, and the first failure ends the parsing with outcome.options
 * empty, which is how the caller tells failure from success. Order matters: help is answered
 * before the profile is opened, saved bounds are copied before options overwrite them, and
 * --dry-run is judged after the action and format it depends on.
 */
#include "cli/SearchOptions.h"

#include "base/PathText.h"
#include "engine/SearchSettings.h"
#include "engine/system/MountTable.h"
#include "engine/text/DateInput.h"
#include "engine/text/Texts.h"
#include "engine/walk/PathListEntry.h"

#include <QCommandLineParser>
#include <QSettings>

namespace gemmary::cli {

namespace {

struct AttributeName {
    const char* name;
    quint32 bit;
};
// Names are compared with lower-cased input, so they must be lower case here. The error text in
// ParseAttributes and the help text repeat the list by hand and must change with it.
constexpr AttributeName kAttributes[] = {
    {"readonly", Attr::ReadOnly}, {"hidden", Attr::Hidden},   {"system", Attr::System},
    {"directory", Attr::Directory}, {"archive", Attr::Archive},
};

// "readonly=set,hidden=clear": each named attribute must be set / clear / may be anything.
bool ParseAttributes(const QString& text, FileFilter& filter, QString& error)
{
    // Starts with all attributes ignored, so one that is not named may be anything and nothing of
    // the saved attribute filter carries over. An empty list is accepted and leaves it so.
    quint32 ignore = Attr::All;
    quint32 skip = 0;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const QString name = item.section(u'=', 0, 0).trimmed().toLower();
        // Takes all that follows the first "=", so "hidden=set=x" has the state "set=x" and is
        // refused.
        const QString state = item.section(u'=', 1).trimmed().toLower();
        const AttributeName* found = nullptr;
        for (const auto& a : kAttributes)
            if (name == QLatin1String(a.name))
                found = &a;
        if (!found || !item.contains(u'=') || (state != u"set" && state != u"clear" && state != u"any")) {
            error = QStringLiteral("Invalid attribute \"%1\": write NAME=STATE, with NAME one of readonly, hidden, "
                                   "system, directory, archive and STATE one of set, clear, any.")
                        .arg(item);
            return false;
        }
        // Both bits are cleared first, so a name given twice takes its last state. "clear" is the
        // state with neither bit: "readonly=set,hidden=clear" takes ReadOnly and Hidden out of
        // `ignore` and puts only ReadOnly into `skip`.
        ignore &= ~found->bit;
        skip &= ~found->bit;
        if (state == u"any")
            ignore |= found->bit;
        else if (state == u"set")
            skip |= found->bit;
    }
    // Stored only after the whole list was read, so a bad item leaves the filter as it was.
    filter.ignoreAttributes = ignore;
    filter.skipFilesMask = skip;
    return true;
}

// Leaves `out` unchanged when the text is not a size, and sets `error` instead.
bool ReadSize(const QString& text, FileSize& out, QString& error)
{
    const std::optional<qint64> size = ParseSize(text);
    if (!size) {
        error = Strings::Text(Strings::kInvalidFileSize);
        return false;
    }
    out = FileSize{*size};
    return true;
}

bool ReadDate(const QString& text, bool endOfDay, FileTime& out, QString& error)
{
    DateCheck v = ValidateDate(text);
    if (!v.ok()) {
        error = v.MessageText();
        return false;
    }
    // Must be set before DateToFileTime, which works from the entry. --since passes false and
    // --until true, so the two bounds may name the same day.
    v.entry.endOfDay = endOfDay;
    out = DateToFileTime(v.entry);
    return true;
}

// "[Options] Min Size Filter" for "Options/Min Size Filter": as the profile file shows it.
QString KeyText(FilterBound bound)
{
    const QString key = ProfileKey(bound);
    // Everything after the first "/" is the key, so a key that itself holds a "/" is shown whole.
    return QStringLiteral("\"%1\" in [%2]").arg(key.section(u'/', 1), key.section(u'/', 0, 0));
}

// `options` names the command-line options that would replace the bad value. The three texts are
// filled in by one arg() call, so a "%1" inside the profile's path is not taken for a placeholder.
QString ProfileValueError(const QString& profile, const QString& what, const QString& options)
{
    return QStringLiteral("the profile \"%1\" holds a bad value: %2. Set the filters again in Gemmary (Search, "
                          "Filter), give %3, or run with --no-profile.")
        .arg(profile, what, options);
}

} // namespace

// Any command other than "list" gets the search text. The options described here are written by
// hand and must be kept in step with those ParseSearchOptions registers.
QString SearchHelpText(const QByteArray& command)
{
    QString text = command == "list"
        ? QStringLiteral("Usage: gemmary-cli list [OPTIONS] [PATH...]\n\n"
                         "Lists every file that the masks and filters keep, in walk order.\n")
        : QStringLiteral("Usage: gemmary-cli search [OPTIONS] [PATH...]\n\n"
                         "Finds groups of identical files (equal size, CRC-32, byte sum and SHA-256).\n");
    text += QStringLiteral(
        "\nPATH is a folder, \"Local Hard Drives\" (every local disk) or //server (its mounted shares).\n"
        "Without PATH, and for every option not given, the desktop program's saved settings are used.\n\n"
        "Options:\n"
        "  --mask TEXT          mask list, e.g. \"*.jpg;*.png;~*/cache/*/*\" (see gemmary-cli match --help)\n"
        "  --min-size SIZE      leave out smaller files (10K, 2M, 500)\n"
        "  --max-size SIZE      leave out larger files\n"
        "  --since DATE         leave out files modified before DATE (your short date, or %%today-7)\n"
        "  --until DATE         leave out files modified after DATE\n"
        "  --attributes LIST    e.g. hidden=clear,readonly=any (readonly, hidden, system, directory,\n"
        "                       archive; set, clear or any) leaves out files that fit the pattern\n"
        "  --reverse            turn the size, date and attribute tests around\n");
    // The options in this first branch, apart from --threads, are registered for search alone, so
    // the text for list must not offer them.
    if (command != "list")
        text += QStringLiteral("  --format FORMAT      text (default), csv or json\n"
                               "  --threads N          threads that walk folders and read files, on every disk\n"
                               "                       (default: one per processor, one reader at a time on a\n"
                               "                       spinning disk)\n"
                               "  --no-cache           read every file: neither use nor fill the checksum cache\n"
                               "  --keep RULES         which file of each group to keep, printed first (json: \"keep\",\n"
                               "                       its index): a comma list of in=PATH (files below PATH;\n"
                               "                       repeatable, the first folder wins), newest, oldest,\n"
                               "                       shortest-path, longest-path, shallowest, deepest,\n"
                               "                       no-copy-suffix, first; ties fall to the next rule, last\n"
                               "                       to the search's order\n"
                               "  --action ACTION      trash or delete every file of each group that is not kept\n"
                               "                       and not below an in= folder, each only while a copy with\n"
                               "                       the same contents stays; refusals are named on stderr\n"
                               "  --dry-run            with --action: print ACTION, PATH and the kept copy,\n"
                               "                       tab-separated, one line per file, and touch nothing\n"
                               "                       (text output only)\n");
    else
        text += QStringLiteral("  --threads N          threads that walk folders (default: one per processor)\n");
    text += QStringLiteral("  --no-profile         use the built-in defaults instead of the saved settings\n"
                           "  -h, --help           show this help\n\n"
                           "Exit status: 0 done (with or without duplicates), 1 the search could not run or its\n"
                           "results could not be written");
    text += command == "list" ? QStringLiteral(", 2 a bad option or value.\n")
                              : QStringLiteral(", or --action left a file\nwhere it was, 2 a bad option or value.\n");
    return text;
}

ParseOutcome ParseSearchOptions(const QByteArray& command, const QList<QByteArray>& args, const MountTable& mounts)
{
    ParseOutcome outcome;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption mask(QStringLiteral("mask"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption minSize(QStringLiteral("min-size"), {}, QStringLiteral("SIZE"));
    const QCommandLineOption maxSize(QStringLiteral("max-size"), {}, QStringLiteral("SIZE"));
    const QCommandLineOption since(QStringLiteral("since"), {}, QStringLiteral("DATE"));
    const QCommandLineOption until(QStringLiteral("until"), {}, QStringLiteral("DATE"));
    const QCommandLineOption attributes(QStringLiteral("attributes"), {}, QStringLiteral("LIST"));
    const QCommandLineOption reverse(QStringLiteral("reverse"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("FORMAT"));
    const QCommandLineOption threads(QStringLiteral("threads"), {}, QStringLiteral("N"));
    const QCommandLineOption noProfile(QStringLiteral("no-profile"));
    const QCommandLineOption noCache(QStringLiteral("no-cache"));
    const QCommandLineOption keep(QStringLiteral("keep"), {}, QStringLiteral("RULES"));
    const QCommandLineOption action(QStringLiteral("action"), {}, QStringLiteral("ACTION"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    // These serve both commands. list does not know the ones added below, so "list --format csv"
    // ends in the parser's error instead of being silently ignored.
    parser.addOptions({mask, minSize, maxSize, since, until, attributes, reverse, noProfile, threads, help});
    if (command != "list")
        parser.addOptions({format, noCache, keep, action, dryRun});

    QStringList words{QStringLiteral("gemmary-cli")};
    for (const auto& a : args)
        words.append(DecodePath(a));
    if (!parser.parse(words)) {
        outcome.error = parser.errorText();
        return outcome;
    }

    SearchOptions options;
    // Help wins over bad values, as none has been read yet: "--min-size x --help" shows the help.
    // An unknown option has already failed above.
    if (parser.isSet(help)) {
        options.help = true;
        outcome.options = options;
        return outcome;
    }

    SearchSettings settings;
    QString profileFile;
    // With --no-profile the settings keep their defaults and profileFile stays empty, which the
    // check of saved bounds below takes as the sign that no profile can be at fault.
    if (!parser.isSet(noProfile)) {
        const std::unique_ptr<QSettings> profile = OpenUserProfile();
        profileFile = profile->fileName();
        settings = LoadSearchSettings(*profile, mounts);
    }

    // Both names are references: errors land directly in the outcome, and options change the
    // loaded settings in place.
    QString& error = outcome.error;
    FileFilter& filter = settings.filter;
    // Bounds the Filter page could not have saved, unless an option takes their place. They are
    // the profile's fault, not the command line's: the message says where they are.
    const struct {
        FilterBound bound;
        // A copy, taken before any option overwrites the filter, so it is what the profile held.
        qint64 value;
        // Replaces the saved bound when given; otherwise the message suggests it.
        const QCommandLineOption& option;
    } savedBounds[] = {{FilterBound::MinSize, filter.minSizeFilter.bytes, minSize},
                       {FilterBound::MaxSize, filter.maxSizeFilter.bytes, maxSize},
                       {FilterBound::MinDate, filter.minDateFilter.ticks, since},
                       {FilterBound::MaxDate, filter.maxDateFilter.ticks, until}};
    for (const auto& saved : savedBounds) {
        // A saved minimum of -5 ends the parsing here, but not with --min-size 10, since ReadSize
        // puts 10 in its place further down.
        if (!profileFile.isEmpty() && saved.value < 0 && !parser.isSet(saved.option)) {
            error = ProfileValueError(profileFile, QStringLiteral("%1 is %2, below 0").arg(KeyText(saved.bound), QString::number(saved.value)),
                                      QStringLiteral("--") + saved.option.names().constFirst());
            // Tells the caller to leave out its hint about --help, as the message already says
            // what to do.
            outcome.profileError = true;
            return outcome;
        }
    }
    if (parser.isSet(mask))
        settings.fileMask = parser.value(mask);
    // ReadSize runs only when the option was given; without it the saved or default bound stays.
    if (parser.isSet(minSize) && !ReadSize(parser.value(minSize), filter.minSizeFilter, error))
        return outcome;
    if (parser.isSet(maxSize) && !ReadSize(parser.value(maxSize), filter.maxSizeFilter, error))
        return outcome;
    // Compared after the options took effect, so the pair may mix a given bound with a saved one.
    // A null bound is left out of the comparison, and equal bounds pass.
    if (!filter.minSizeFilter.isNull() && !filter.maxSizeFilter.isNull() && filter.minSizeFilter > filter.maxSizeFilter) {
        // Who is blamed depends on where the bounds came from: both from the command line is a
        // plain bad value, neither is the profile's fault, and one of each gets a message naming
        // both sources.
        if (parser.isSet(minSize) && parser.isSet(maxSize)) {
            error = Strings::Text(Strings::kInvalidFileSize);
        } else if (!parser.isSet(minSize) && !parser.isSet(maxSize)) {
            error = ProfileValueError(profileFile,
                                      QStringLiteral("%1 (%2) is above %3 (%4)")
                                          .arg(KeyText(FilterBound::MinSize), QString::number(filter.minSizeFilter.bytes),
                                               KeyText(FilterBound::MaxSize), QString::number(filter.maxSizeFilter.bytes)),
                                      QStringLiteral("--min-size and --max-size"));
            outcome.profileError = true;
        } else {
            // One bound given, the other saved: the pair is the fault, and the saved one is named.
            const bool minGiven = parser.isSet(minSize);
            // A pattern for whichever side was saved; arg() returns a new string and leaves it
            // intact. With --min-size 5000 and a saved maximum of 2000, the lower side reads
            // "--min-size (5000)", the upper names the profile's key with 2000, and the advice is
            // to give --max-size.
            const QString saved = QStringLiteral("%1 (%2) of the profile \"%3\"");
            const QString lower = minGiven
                ? QStringLiteral("--min-size (%1)").arg(filter.minSizeFilter.bytes)
                : saved.arg(KeyText(FilterBound::MinSize), QString::number(filter.minSizeFilter.bytes), profileFile);
            const QString upper = minGiven
                ? saved.arg(KeyText(FilterBound::MaxSize), QString::number(filter.maxSizeFilter.bytes), profileFile)
                : QStringLiteral("--max-size (%1)").arg(filter.maxSizeFilter.bytes);
            error = QStringLiteral("%1 is above %2: give %3 as well, or run with --no-profile.")
                        .arg(lower, upper, minGiven ? QStringLiteral("--max-size") : QStringLiteral("--min-size"));
            // Set although one bound came from the command line, because the message carries its
            // own advice.
            outcome.profileError = true;
        }
        return outcome;
    }
    if (parser.isSet(since) && !ReadDate(parser.value(since), false, filter.minDateFilter, error))
        return outcome;
    if (parser.isSet(until) && !ReadDate(parser.value(until), true, filter.maxDateFilter, error))
        return outcome;
    if (parser.isSet(attributes) && !ParseAttributes(parser.value(attributes), filter, error))
        return outcome;
    // The option can only switch this on: without it, a value saved in the profile stays in force.
    if (parser.isSet(reverse))
        filter.reverseFilters = 1;

    // Qt logs a warning when isSet() is asked about an option the parser was never given, so each
    // search-only option is tested behind this flag.
    const bool searching = command != "list";
    if (searching && parser.isSet(format)) {
        const QString f = parser.value(format).toLower();
        if (f == u"text")
            options.format = OutputFormat::Text;
        else if (f == u"csv")
            options.format = OutputFormat::Csv;
        else if (f == u"json")
            options.format = OutputFormat::Json;
        else {
            // Quotes the value as it was typed, not the lower-cased copy used for comparing.
            error = QStringLiteral("Unknown format \"%1\": use text, csv or json.").arg(parser.value(format));
            return outcome;
        }
    }
    if (parser.isSet(threads)) {
        bool ok = false;
        const int n = parser.value(threads).toInt(&ok);
        // `ok` is false for text such as "4x" or a number too large for an int; the range test
        // then refuses 0, negative numbers and anything above 1024.
        if (!ok || n < 1 || n > 1024) {
            error = QStringLiteral("Invalid thread count \"%1\": give a number from 1 to 1024.").arg(parser.value(threads));
            return outcome;
        }
        options.threads = n;
    }

    // The joined rules go to Parse as bytes, so a folder in in=PATH keeps bytes that are not valid
    // UTF-8. "--keep in=/a --keep newest" is read as "in=/a,newest".
    if (searching && parser.isSet(keep)) {
        // Several --keep options are one list, in their order.
        KeepRules::Parsed rules =
            KeepRules::Parse(EncodePath(parser.values(keep).join(u',')), EncodePath(WorkingFolder()));
        if (!rules.rules) {
            error = rules.error;
            return outcome;
        }
        // An empty text means the folders passed, and it also leaves outcome.error empty for the
        // rest of the parsing.
        error = rules.rules->CheckFolders();
        if (!error.isEmpty())
            return outcome;
        options.keep = std::move(*rules.rules);
    }

    if (searching && parser.isSet(action)) {
        // Compared exactly as typed: "Delete" is refused, while --format accepts "CSV".
        const QString a = parser.value(action);
        if (a == u"trash")
            options.action = CliAction::Trash;
        else if (a == u"delete")
            options.action = CliAction::Delete;
        else {
            error = QStringLiteral("Unknown action \"%1\": use trash or delete.").arg(a);
            return outcome;
        }
    }
    if (searching && parser.isSet(dryRun)) {
        // Reads the action and format settled above, so this block has to stay below both.
        if (options.action == CliAction::None) {
            error = QStringLiteral("--dry-run shows what --action would do: give --action as well.");
            return outcome;
        }
        // The plan's lines follow the results on standard output: a CSV or JSON file would no longer parse.
        if (options.format != OutputFormat::Text) {
            error = QStringLiteral("--dry-run writes its plan as text lines: leave out --format csv or json.");
            return outcome;
        }
        options.dryRun = true;
    }
    // No command-line option changes this: it comes from the profile, or from the defaults with
    // --no-profile.
    options.compareContents = settings.compareBeforeDelete;

    // --no-cache can only turn the cache off; one disabled in the profile stays disabled.
    options.checksumCache = settings.checksumCache && !(searching && parser.isSet(noCache));

    const QStringList positional = parser.positionalArguments();
    // Paths on the command line replace the saved list and are not added to it.
    if (!positional.isEmpty()) {
        for (const auto& p : positional)
            options.request.paths.append(EncodePath(p));
    } else if (parser.isSet(noProfile)) {
        // A list, never a path-list text: a mount point may hold its ";".
        options.request.paths = mounts.LocalFixedDisks();
    } else {
        // Saved drives are one text with ";" between the entries. If no path comes of it, parsing
        // still succeeds, and Prepare reports that there is nothing to search.
        for (const auto& p : SplitList(settings.drives, QStringLiteral(";")))
            options.request.paths.append(EncodePath(p));
    }
    // Back to bytes for the walker, which undoes the escaping done by DecodePath above.
    options.request.fileMask = EncodePath(settings.fileMask);
    options.request.filter = filter;
    // Filling this in marks success, so it comes after the last check that can fail; `options` is
    // moved from and must not be used afterwards.
    outcome.options = std::move(options);
    return outcome;
}

} // namespace gemmary::cli
