// Replays the kept fuzz inputs through the fuzz target's own entry, so that `make test` checks
// them without clang.
#include "../../fuzz/MaskFuzzInput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

TEST(MaskCorpus, EveryKeptInputRunsCleanly)
{
    const QDir corpus(QStringLiteral(GEMMARY_TEST_DATA "/mask_corpus"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty()) << "no inputs in " << corpus.path().toStdString();
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(fuzz::RunMaskInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()), size_t(bytes.size())))
            << name.toStdString();
    }
}

} // namespace
} // namespace gemmary
