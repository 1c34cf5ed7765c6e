#pragma once
// A translation installed for one scope: the texts given are translated, every other text stays
// English. No .qm file needed.

#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QTranslator>

#include <utility>

namespace gemmary::test {

class ScopedTranslator final : public QTranslator {
public:
    // (context, English source) -> translation
    explicit ScopedTranslator(QHash<QPair<QByteArray, QByteArray>, QString> texts) : texts_(std::move(texts))
    {
        QCoreApplication::installTranslator(this);
    }
    ~ScopedTranslator() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return texts_.isEmpty(); }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return texts_.value({QByteArray(context), QByteArray(source)});
    }

private:
    QHash<QPair<QByteArray, QByteArray>, QString> texts_;
};

} // namespace gemmary::test
