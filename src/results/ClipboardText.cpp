#include "results/ClipboardText.h"

#include <QMimeData>
#include <QString>

namespace gemmary {

QMimeData* TextMimeData(const QByteArray& utf8)
{
    auto* data = new QMimeData;
    if (QByteArrayView(utf8).isValidUtf8()) {
        // Both names: "text/plain" is what says there is text at all, the charset what decodes it.
        data->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
        data->setData(QStringLiteral("text/plain"), utf8);
    } else {
        data->setText(QString::fromUtf8(utf8));
    }
    return data;
}

} // namespace gemmary
