/*
 * Collects a file's details into FileProperties and shows them as a form. Of takes size, times and
 * checksums from the search record but asks the disk for owner and permissions, so these two can
 * be newer than the rest. The dialog only displays the finished values, and Value finds them again
 * by heading.
 */
#include "dialogs/PropertiesDialog.h"

#include "base/DisplayPath.h"
#include "engine/text/Texts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace gemmary {
namespace {

QString PermissionText(mode_t mode)
{
    const char* letters = "rwxrwxrwx";
    QString text;
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

QString OwnerText(const struct stat& st)
{
    // An id without an account or group entry gives null and is shown as its number, such as
    // "1000:1000".
    const struct passwd* user = ::getpwuid(st.st_uid);
    const struct group* group = ::getgrgid(st.st_gid);
    return (user ? QString::fromLocal8Bit(user->pw_name) : QString::number(st.st_uid)) + u':' +
           (group ? QString::fromLocal8Bit(group->gr_name) : QString::number(st.st_gid));
}

} // namespace

FileProperties FileProperties::Of(const FileRecord& record)
{
    FileProperties p;
    const QByteArray path = record.path();
    p.path = DisplayPath(path);
    p.size = record.size.bytes;
    p.modified = record.writeTime;
    p.accessed = record.accessTime;
    p.created = record.creationTime;
    p.crc = record.crc();
    p.checksum = record.checksum();
    struct stat st {};
    // By the path's bytes: a decoded name may be another file's.
    if (::lstat(path.constData(), &st) == 0) {
        p.owner = OwnerText(st);
        p.permissions = PermissionText(st.st_mode);
    }
    return p;
}

PropertiesDialog::PropertiesDialog(const FileProperties& p, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("propertiesDialog"));
    // The dialog deletes itself when closed, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    const qsizetype slash = p.path.lastIndexOf(u'/');
    // For "/a/b.txt" the last slash is at 2 and the title uses "b.txt". Without a slash the index
    // is -1, and mid(0) gives the whole text.
    setWindowTitle(tr("%1 Properties").arg(p.path.mid(slash + 1)));
    auto* form = new QFormLayout;
    const auto add = [&](const char* heading, const QString& value) {
        auto* label = new QLabel(value, this);
        label->setTextFormat(Qt::PlainText); // a name like "<b>x</b>" is not markup
        label->setObjectName(QLatin1String(heading)); // the English heading, whatever the language
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(tr(heading) + u':', label);
    };
    const QLocale locale;
    add(QT_TR_NOOP("Path"), p.path);
    add(QT_TR_NOOP("Size"), tr("%1 (%2 bytes)").arg(SizeText(double(p.size)), locale.toString(p.size)));
    add(QT_TR_NOOP("Modified"), DateText(p.modified));
    add(QT_TR_NOOP("Accessed"), DateText(p.accessed));
    add(QT_TR_NOOP("Created"), DateText(p.created));
    add(QT_TR_NOOP("Owner"), p.owner.isEmpty() ? tr("unknown") : p.owner);
    add(QT_TR_NOOP("Permissions"), p.permissions.isEmpty() ? tr("unknown") : p.permissions);
    add(QT_TR_NOOP("CRC"), QString::number(p.crc, 16));
    add(QT_TR_NOOP("Checksum"), QString::number(p.checksum, 16));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString PropertiesDialog::Value(const QString& heading) const
{
    // Looks up the object name set by the constructor, so the heading must be the English one; an
    // unknown heading gives an empty text.
    const auto* label = findChild<QLabel*>(heading);
    return label ? label->text() : QString();
}

} // namespace gemmary
