#include "results/ClipboardText.h"

#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

namespace gemmary {
namespace {

TEST(ClipboardText, Utf8GoesAsItsOwnBytesAndReadsBackAsTheText)
{
    const QByteArray text = "/home/j\xc3\xbcrgen/a.txt\t01.02.03 04:05:06\t12\tbeef\ta0b\r\n";
    const std::unique_ptr<QMimeData> data(TextMimeData(text));
    EXPECT_TRUE(data->hasText());
    EXPECT_EQ(data->text(), QString::fromUtf8(text));
    EXPECT_EQ(data->data(QStringLiteral("text/plain")), text);
    // The same bytes, not a copy made by a conversion.
    EXPECT_EQ(data->data(QStringLiteral("text/plain;charset=utf-8")).constData(), text.constData());
}

TEST(ClipboardText, BytesThatAreNotUtf8GoAsTheDecodedText)
{
    // A file name in Latin-1: a pasting program must never get bytes that claim to be UTF-8 and are not.
    const QByteArray text = "/home/j\xfcrgen/a.txt\r\n";
    const std::unique_ptr<QMimeData> data(TextMimeData(text));
    EXPECT_TRUE(data->hasText());
    EXPECT_EQ(data->text(), QString::fromUtf8(text));
    EXPECT_TRUE(data->text().contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(QByteArrayView(data->data(QStringLiteral("text/plain"))).isValidUtf8());
}

} // namespace
} // namespace gemmary
