#pragma once
// The user manual in a window of its own: HTML pages shipped with the program, links followed
// inside the window, and a search over all pages.

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace gemmary {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The folder of the installed manual (beside the program: ../share/gemmary/manual), else the
    // one of the source tree the program was built from; empty when neither is there.
    static QString ManualFolder();

    // Shows `page` of the manual (with an optional "#anchor") in the help window, made for the
    // window of `from` so that it takes input beside a modal dialog. With `search` the search box
    // has the focus. Returns the window, or nullptr when the manual is missing (the user is told).
    static HelpWindow* Show(QWidget* from, const QString& page, bool search = false);

    explicit HelpWindow(const QString& folder, QWidget* parent = nullptr);

    void OpenPage(const QString& page);
    // Lists the pages that hold every word of `words`; the first one is opened.
    void Search(const QString& words);

    QTextBrowser* browser() const { return browser_; }
    QLineEdit* searchBox() const { return searchBox_; }
    QListWidget* hits() const { return hits_; }
    QString currentPage() const;

private:
    QString folder_;
    QTextBrowser* browser_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    QListWidget* hits_ = nullptr;
};

} // namespace gemmary
