/*
 * Runs the match sub-command: it reads a root, a mask list and some paths, and prints for each
 * path whether the mask list accepts it. Arguments are decoded to text for Qt's parser and encoded
 * back to bytes before MaskList or the output sees them. Mistakes in usage go to io.err with
 * kExitUsage before anything is printed as a result; results go through WriteOut, and FinishOut
 * settles the exit status.
 */
#include "cli/Commands.h"

#include "base/PathText.h"
#include "masks/MaskList.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace gemmary::cli {

namespace {

constexpr char kMatchHelp[] =
    "Usage: gemmary-cli match --root ROOT --mask TEXT PATH...\n"
    "\n"
    "For each PATH, prints \"+ PATH\" when the mask list accepts the file and \"- PATH\" when it\n"
    "does not, exactly as a search of ROOT would decide. The paths need not exist.\n"
    "\n"
    "Options:\n"
    "  --root ROOT  the folder being searched; folder parts of masks are relative to it\n"
    "  --mask TEXT  the mask list\n"
    "  -h, --help   show this help\n"
    "\n"
    "Mask list: entries separated by \";\"; an entry beginning with \"~\" excludes. The last entry\n"
    "that matches a file decides; a file that no entry matches is left out. \"?\" is one character,\n"
    "\"*\" any run of characters; letter case is ignored. A name without \".\" means no extension,\n"
    "and \".txt\" means \"*.txt\". A folder part (\"/\" or \"\\\") is relative to ROOT: a leading\n"
    "\"*/\" lets the folder lie at any depth, a trailing \"/*/\" takes in the folders below it.\n"
    "\n"
    "Examples:\n"
    "  *.jpg;*.png;~tmp*        pictures, but not those whose names begin with tmp\n"
    "  readme                   the file readme, without extension\n"
    "  src/*.cpp                .cpp files directly in ROOT/src\n"
    "  */build/*/*.*;~*.o       everything in any build folder and below, except .o files\n"
    "  gemmary-cli match --root /data --mask '*.txt;~a*' /data/b.txt /data/a.txt\n";

void Usage(Io& io, const QByteArray& message)
{
    Write(io.err, "gemmary-cli match: " + message + "\n");
    Write(io.err, "Run 'gemmary-cli match --help' for the options.\n");
}

} // namespace

int RunMatch(const QList<QByteArray>& args, Io& io)
{
    // Arguments travel as text with undecodable bytes escaped, so that paths come back unchanged.
    QStringList words{QStringLiteral("gemmary-cli match")};
    // The parser skips the first word as the program name, so the arguments must follow the one
    // put there above.
    for (const QByteArray& arg : args)
        words.append(DecodePath(arg));

    QCommandLineParser parser;
    // Makes "-help" mean "--help" instead of the single letters h, e, l and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption rootOption(QStringLiteral("root"), QString(), QStringLiteral("ROOT"));
    const QCommandLineOption maskOption(QStringLiteral("mask"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(rootOption);
    parser.addOption(maskOption);
    parser.addOption(helpOption);
    parser.addPositionalArgument(QStringLiteral("paths"), QString(), QStringLiteral("PATH..."));

    // parse() reports a bad option through its return value, where process() would print its own
    // message and end the program.
    if (!parser.parse(words)) {
        Usage(io, EncodePath(parser.errorText()));
        return kExitUsage;
    }
    // Help comes before the checks for missing options, so "match --help" works without --root or
    // --mask.
    if (parser.isSet(helpOption)) {
        WriteOut(io, kMatchHelp);
        return FinishOut(io, "match") ? kExitOk : kExitFailed;
    }
    if (!parser.isSet(rootOption)) {
        Usage(io, "the option --root ROOT is missing.");
        return kExitUsage;
    }
    if (!parser.isSet(maskOption)) {
        Usage(io, "the option --mask TEXT is missing.");
        return kExitUsage;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty()) {
        Usage(io, "no PATH to match.");
        return kExitUsage;
    }

    MaskList masks;
    // value() gives the last occurrence when an option is repeated, so a second --mask replaces
    // the first instead of adding to it.
    masks.Build(EncodePath(parser.value(maskOption)), EncodePath(parser.value(rootOption)));
    for (const QString& text : paths) {
        const QByteArray path = EncodePath(text);
        WriteOut(io, (masks.Accepts(path) ? "+ " : "- ") + path + "\n");
    }
    // The status tells only whether the answers were written: a run in which each path gets "- "
    // still returns kExitOk.
    return FinishOut(io, "match") ? kExitOk : kExitFailed;
}

} // namespace gemmary::cli
