#include "app/UnreadableFilesDialog.h"

#include "base/DisplayPath.h"
#include "engine/text/Texts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace gemmary {

QString UnreadableNotice(qint64 count)
{
    return count == 1 ? UnreadableFilesDialog::tr("1 file could not be read")
                      : UnreadableFilesDialog::tr("%1 files could not be read").arg(count);
}

UnreadableFilesDialog::UnreadableFilesDialog(const QByteArrayList& paths, qint64 count, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Strings::Text(Strings::kAppTitle));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("%1 and took no part in the search:").arg(UnreadableNotice(count)), this);
    layout->addWidget(label);
    auto* list = new QPlainTextEdit(this);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setAccessibleName(tr("Files that could not be read"));
    QString text;
    for (const QByteArray& path : paths)
        text += DisplayPath(path) + u'\n'; // one line per path, whatever its name holds
    if (paths.size() < count)
        text += tr("(%1 more not listed)\n").arg(count - paths.size());
    list->setPlainText(text);
    label->setBuddy(list);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 320);
}

} // namespace gemmary
