/*
 * Checks that FileUrl turns a path's raw bytes into a valid local file URL that percent-decodes to
 * the same bytes, even where they are not UTF-8 or have a meaning in URLs.
 */
#include "results/FileUrl.h"

#include <gtest/gtest.h>

namespace gemmary {
namespace {

class FileUrlTest : public ::testing::TestWithParam<const char*> {};

// A file manager reads the path back by percent-decoding the URL's path.
TEST_P(FileUrlTest, ReadsBackAsThePathsBytes)
{
    const QByteArray path(GetParam());
    const QUrl url = FileUrl(path);
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_TRUE(url.host().isEmpty());
    EXPECT_EQ(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()), path);
    EXPECT_EQ(QByteArray::fromPercentEncoding(url.toEncoded().mid(7)), path);
}

INSTANTIATE_TEST_SUITE_P(Paths, FileUrlTest,
                         ::testing::Values("/home/a/IMG_0001.JPG", "/M\xfcnchen/a.txt", "/M\xef\xbf\xbdnchen/a.txt",
                                           "/d/M\xc3\xbcller", "/d/new\nline", "/d/a b#c?d%41e;f", "/d/100%",
                                           "/d/x\\y", "/"));

} // namespace
} // namespace gemmary
