#include "cli/Commands.h"


#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

using namespace gemmary::cli;

namespace {

constexpr char kUsage[] =
    "Usage: gemmary-cli COMMAND [OPTIONS] [PATH...]\n"
    "\n"
    "Finds duplicate files, as the Gemmary desktop program does.\n"
    "\n"
    "Commands:\n"
    "  search  [OPTIONS] [PATH...]            groups of duplicates\n"
    "  list    [OPTIONS] [PATH...]            every file the masks and filters keep\n"
    "  match   --root ROOT --mask TEXT PATH...  check a mask list against paths\n"
    "\n"
    "Run 'gemmary-cli COMMAND --help' for the options of a command.\n"
    "  -h, --help     show this help\n"
    "  -v, --version  show the version\n";

int Run(const QByteArray& command, const QList<QByteArray>& args, Io& io)
{
    if (command == "search")
        return RunSearch(args, io);
    if (command == "list")
        return RunList(args, io);
    if (command == "match")
        return RunMatch(args, io);
    if (command == "-h" || command == "--help" || command == "help") {
        WriteOut(io, kUsage);
        return FinishOut(io, "") ? kExitOk : kExitFailed;
    }
    if (command == "-v" || command == "--version") {
        WriteOut(io, "gemmary-cli " GEMMARY_VERSION "\n");
        return FinishOut(io, "") ? kExitOk : kExitFailed;
    }
    if (command.isEmpty())
        Write(io.err, "gemmary-cli: a command is missing.\n\n");
    else
        Write(io.err, "gemmary-cli: unknown command '" + command + "'.\n\n");
    Write(io.err, kUsage);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    // The worker threads allocate little; an arena of their own each would only hold memory.
    mallopt(M_ARENA_MAX, 2);
    // No QCoreApplication: nothing here needs an event loop, and a search should not pay for one.
    // The raw bytes: paths need not be valid UTF-8.
    QList<QByteArray> args;
    for (int i = 2; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();

    Io io;
    io.errIsTerminal = isatty(STDERR_FILENO) == 1;
    const int status = Run(command, args, io);
    // Closing is the last chance to hear that output was lost (a network file system may say so
    // only now).
    errno = 0;
    if (std::fclose(stdout) != 0 && status == kExitOk) {
        Write(io.err, "gemmary-cli: could not write the results: " + QByteArray(std::strerror(errno)) + "\n");
        return kExitFailed;
    }
    return status;
}
