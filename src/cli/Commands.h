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
};

// `args` are the words after the sub-command name.
int RunMatch(const QList<QByteArray>& args, Io& io);
int RunSearch(const QList<QByteArray>& args, Io& io);
int RunList(const QList<QByteArray>& args, Io& io);

// Writes bytes exactly as given.
void Write(std::FILE* stream, QByteArrayView bytes);

} // namespace gemmary::cli
