/*
 * Pins down how raw path bytes become text that can be shown. The table runs each case through
 * DisplayPath, AppendDisplayPath and ShowsAsItself and expects the three to agree; the random test
 * then turns escaped text back into bytes with Unescape, which shows that no information is lost
 * on the way. Valid, harmless UTF-8 stays as it is, control and direction characters become
 * escapes by code point, and bytes that are not UTF-8 become escapes by byte value.
 */
#include "base/DisplayPath.h"

#include <gtest/gtest.h>

#include <random>

namespace gemmary {
namespace {

struct ShownCase {
    const char* what;
    QByteArray bytes;
    const char* shown; // UTF-8
};

// GoogleTest finds this by its name and prints it for a failed case, in place of a dump of the
// struct's bytes.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.what; }

class DisplayPathTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(DisplayPathTest, ShowsTheEscapedText)
{
    const ShownCase& c = GetParam();
    EXPECT_EQ(DisplayPath(c.bytes), QString::fromUtf8(c.shown));
    // Starting from "x/" shows that the call adds to what the array holds and does not replace it.
    QByteArray appended("x/");
    AppendDisplayPath(appended, c.bytes);
    EXPECT_EQ(appended, QByteArray("x/") + c.shown);
    EXPECT_EQ(ShowsAsItself(c.bytes), c.bytes == c.shown);
}

// A literal is split after a hex escape where the next letter is itself a hex digit: "\x80\xae"
// "ftp.exe" would otherwise read \xaef as one escape.
INSTANTIATE_TEST_SUITE_P(
    Names, DisplayPathTest,
    ::testing::Values(
        ShownCase{"plain", "/home/a/IMG_0001.JPG", "/home/a/IMG_0001.JPG"},
        ShownCase{"accented", "/d/M\xc3\xbcller.txt", "/d/M\xc3\xbcller.txt"},
        ShownCase{"CJK", "/d/\xe5\x86\x99\xe7\x9c\x9f.jpg", "/d/\xe5\x86\x99\xe7\x9c\x9f.jpg"},
        ShownCase{"four-byte", "/d/\xf0\x9f\x98\x80", "/d/\xf0\x9f\x98\x80"},
        ShownCase{"newline", "/d/new\nline.txt", "/d/new\\nline.txt"},
        ShownCase{"after plain words", "/home/someone/a/b\x7f" "0123456789abcdef\\",
                  "/home/someone/a/b\\u007F0123456789abcdef\\\\"},
        ShownCase{"tab and return", "a\tb\rc", "a\\tb\\rc"},
        ShownCase{"other C0", QByteArray("\x01\x1b", 2), "\\u0001\\u001B"},
        ShownCase{"DEL", "a\x7f", "a\\u007F"},
        ShownCase{"C1", "a\xc2\x85\xc2\x9b", "a\\u0085\\u009B"},
        ShownCase{"right-to-left override", "invoice\xe2\x80\xae" "ftp.exe", "invoice\\u202Eftp.exe"},
        ShownCase{"isolates", "\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},
        ShownCase{"marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\u200E\\u200F\\u061C"},
        ShownCase{"line separator", "a\xe2\x80\xa8" "b", "a\\u2028b"},
        ShownCase{"invalid byte", "bad\xff" "byte.txt", "bad\\xFFbyte.txt"},
        ShownCase{"Latin-1 folder", "/M\xfcnchen/a.txt", "/M\\xFCnchen/a.txt"},
        ShownCase{"cut sequence", "\xe2\x82", "\\xE2\\x82"},
        ShownCase{"overlong", "\xc0\xaf", "\\xC0\\xAF"},
        ShownCase{"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        ShownCase{"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        ShownCase{"lone backslash", "a\\b", "a\\\\b"},
        ShownCase{"a name spelling an escape", "bad\\xFFbyte.txt", "bad\\\\xFFbyte.txt"}));

// Reads a shown text back into bytes: possible only because no two byte strings show the same.
QByteArray Unescape(const QByteArray& shown)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\\') {
            bytes += shown[i];
            continue;
        }
        const char kind = shown[++i];
        if (kind == 'n' || kind == 't' || kind == 'r' || kind == '\\') {
            bytes += kind == 'n' ? '\n' : kind == 't' ? '\t' : kind == 'r' ? '\r' : '\\';
        } else if (kind == 'x') {
            bytes += char(shown.mid(i + 1, 2).toUInt(nullptr, 16));
            i += 2;
        } else {
            EXPECT_EQ(kind, 'u');
            bytes += QString(QChar(char16_t(shown.mid(i + 1, 4).toUInt(nullptr, 16)))).toUtf8();
            i += 4;
        }
    }
    return bytes;
}

TEST(DisplayPath, DifferentBytesNeverShowTheSame)
{
    // Names made of the bytes that matter here (escapes, their letters, lead and continuation
    // bytes) between runs of plain letters, which are checked eight at a time.
    const QByteArray alphabet("abcdefghijklmnop\\xun\n\t\x7f\x1f" "A\xc2\x85\xe2\x80\xae\xff\xfc\xed\xa0\xf0\x9f");
    // The fixed seed gives the same 20000 names on each run, so a failure can be repeated.
    std::mt19937 random(16);
    for (int n = 0; n < 20000; ++n) {
        QByteArray name;
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i)
            name += alphabet[qsizetype(random() % std::size_t(alphabet.size()))];
        QByteArray shown;
        AppendDisplayPath(shown, name);
        ASSERT_EQ(Unescape(shown), name) << shown.toStdString();
    }
    EXPECT_NE(DisplayPath("bad\xff" "byte.txt"), DisplayPath("bad\xfe" "byte.txt"));
    // A lossy conversion would turn the byte ff into U+FFFD, the very character whose bytes the
    // second name holds; the escape \xFF keeps the two apart.
    EXPECT_NE(DisplayPath("photo\xff.jpg"), DisplayPath("photo\xef\xbf\xbd.jpg"));
}

} // namespace
} // namespace gemmary
