#pragma once
// The sub-commands of gemmary-cli. Each takes its arguments as the bytes the shell passed
// (paths need not be valid UTF-8) and returns the process exit status:
// 0 success, 1 the search could not run, 2 a bad option or value.

#include <QByteArray>
#include <QList>

#include <cstdio>

namespace gemmary::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Io {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool errIsTerminal = false; // show a progress line on `err`
    int outError = 0;           // errno of the first write to `out` that failed; 0 while none has
};

// `args` are the words after the sub-command name.
int RunMatch(const QList<QByteArray>& args, Io& io);
int RunSearch(const QList<QByteArray>& args, Io& io);
int RunList(const QList<QByteArray>& args, Io& io);

// Writes bytes exactly as given. False when the stream took less; errno says why.
bool Write(std::FILE* stream, QByteArrayView bytes);

// The results: written to io.out until a write fails, which is remembered in io.outError; the
// writes after it are dropped, so that a full disk or a gone reader does not cost the whole output.
void WriteOut(Io& io, QByteArrayView bytes);
// Flushes io.out. False when that or any earlier write failed; then io.err says so, naming the cause.
bool FinishOut(Io& io, const QByteArray& command);

} // namespace gemmary::cli
