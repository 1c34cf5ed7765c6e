/*
 * Checks how JsonString quotes raw path bytes as a JSON string, first against exact outputs, then
 * by reading the text back with Qt and with Python. Valid UTF-8 passes through except for quotes,
 * backslashes and control characters below 0x20. A byte outside valid UTF-8 becomes a lone
 * surrogate escape, which Python's os.fsencode can turn back into that byte.
 */
#include "results/JsonText.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <ostream>

namespace gemmary {
namespace {

struct JsonCase {
    QByteArray bytes;
    QByteArray json;
};

// A stable name for the test list (the default prints the case's bytes, pointers included).
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.json.toPercentEncoding(" /\\\"").constData(); }

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, EscapesAsJsonAndSurrogateEscapesBadBytes)
{
    EXPECT_EQ(JsonString(GetParam().bytes), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonStringTest,
    ::testing::Values(JsonCase{"", "\"\""}, JsonCase{"/home/a b.txt", "\"/home/a b.txt\""},
                      JsonCase{"q\"b\\s", "\"q\\\"b\\\\s\""},
                      JsonCase{"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
                      JsonCase{QByteArray("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
                      JsonCase{QByteArray("a\0b", 3), "\"a\\u0000b\""},
                      JsonCase{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                               "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
                      JsonCase{"\xff", "\"\\udcff\""},
                      JsonCase{"x\xc3", "\"x\\udcc3\""},                  // cut-off sequence
                      JsonCase{"\xc0\xaf", "\"\\udcc0\\udcaf\""},         // overlong
                      JsonCase{"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""}, // encoded surrogate
                      JsonCase{"\x80z", "\"\\udc80z\""}));

TEST(JsonString, ValidUtf8ReadsBackAsTheSameText)
{
    const QByteArray path = "/d/\"quoted\"\\back\nline\x01 caf\xc3\xa9 \xf0\x9f\x98\x80";
    // The string is wrapped in an array because a QJsonDocument holds an array or an object at its
    // root.
    const QByteArray json = "[" + JsonString(path) + "]";
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    EXPECT_EQ(doc.array().at(0).toString(), QString::fromUtf8(path));
}

TEST(JsonString, PythonGetsTheBytesBack)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    const QByteArray path = "/d/\xff\xfe/caf\xc3\xa9\"\\\n\x01/\xed\xa0\x80/\xc3";
    QProcess process;
    // The bytes come back only if Python's file system encoding is UTF-8; a script that fails
    // skips the test below.
    process.start(python, {"-c", "import json, os, sys; "
                                 "sys.stdout.buffer.write(os.fsencode(json.load(sys.stdin)))"});
    ASSERT_TRUE(process.waitForStarted());
    process.write(JsonString(path));
    // json.load reads up to the end of its input, so without this Python would wait on and the
    // test would time out.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    if (process.exitCode() != 0)
        GTEST_SKIP() << "python3 failed: " << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), path);
}

} // namespace
} // namespace gemmary
