#pragma once
// The files the last search could not read, one path per line, to read or copy after the search.

#include <QByteArrayList>
#include <QDialog>

namespace gemmary {

class UnreadableFilesDialog : public QDialog {
    Q_OBJECT
public:
    UnreadableFilesDialog(const QByteArrayList& paths, qint64 count, QWidget* parent = nullptr);
};

// "3 files could not be read", the text of the status bar's notice.
QString UnreadableNotice(qint64 count);

} // namespace gemmary
