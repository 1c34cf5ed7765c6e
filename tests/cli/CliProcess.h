#pragma once
// Runs the real gemmary-cli as a user would: a process of its own, with a home of its own.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace gemmary::test {

struct CliRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The environment of a user whose home, settings and cache are below `home`, in a UTF-8 locale.
inline QProcessEnvironment CliEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return env;
}

// `args` are the test's own names, valid UTF-8. `inChild` (if any) runs in the child before the program.
inline CliRun RunCli(const QList<QByteArray>& args, const QProcessEnvironment& env, const QString& workingFolder = {},
                     const std::function<void()>& inChild = {})
{
    QProcess process;
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    QStringList words;
    for (const QByteArray& a : args)
        words.append(QString::fromUtf8(a));
    process.start(QStringLiteral(GEMMARY_CLI_PATH), words);
    EXPECT_TRUE(process.waitForFinished(60000));
    return CliRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace gemmary::test
