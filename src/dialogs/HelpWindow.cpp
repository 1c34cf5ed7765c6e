/*
 * Shows the HTML manual in one shared window with a search list beside the page. Show finds the
 * manual's folder, makes the window when there is none, and opens the wanted page through
 * OpenPage. Search fills the list with matching files and selects the first; selecting a row, by
 * code or by the user, is what opens its page and marks a search word in it. The page, the search
 * and the list all work from folder_, which is fixed when the window is made.
 */
#include "dialogs/HelpWindow.h"

#include "desktop/DesktopHooks.h"
#include "desktop/UserPrompts.h"
#include "engine/text/Texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

namespace gemmary {
namespace {

// The pointer turns null by itself once the window is destroyed, so a later Show can tell that it
// has to make a new one.
QPointer<HelpWindow> g_window;

// A list row displays the page's title, so the file name needed to open it is kept under this
// role.
constexpr int kPageRole = Qt::UserRole;

} // namespace

QString HelpWindow::ManualFolder()
{
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/gemmary/manual"),
        QStringLiteral(GEMMARY_MANUAL_SOURCE_DIR),
    };
    // The first folder that holds an index.html wins, so an installed manual goes before the
    // source tree. The canonical path removes the ".." of the first candidate.
    for (const QString& folder : candidates)
        if (QFile::exists(folder + QStringLiteral("/index.html")))
            return QDir(folder).canonicalPath();
    return {};
}

HelpWindow* HelpWindow::Show(QWidget* from, const QString& page, bool search)
{
    const QString folder = ManualFolder();
    QWidget* owner = from ? from->window() : nullptr;
    if (folder.isEmpty()) {
        UserPrompts::instance().ask(owner, QMessageBox::Warning, Strings::Text(Strings::kAppTitle),
                                    tr("The user manual is not installed."), QMessageBox::Ok,
                                    QMessageBox::Ok);
        return nullptr;
    }
    if (g_window && g_window->parentWidget() != owner)
        g_window->close();
    if (!g_window) {
        g_window = new HelpWindow(folder, owner);
        g_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_window->OpenPage(page);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    if (search) {
        g_window->searchBox_->setFocus();
        g_window->searchBox_->selectAll();
    }
    return g_window;
}

HelpWindow::HelpWindow(const QString& folder, QWidget* parent) : QWidget(parent, Qt::Window), folder_(folder)
{
    setObjectName(QStringLiteral("help"));
    setWindowTitle(tr("Gemmary Help"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("page"));
    browser_->setSearchPaths({folder_});
    // Pages of the manual open here; anything else goes to the desktop.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isRelative() || url.scheme() == QLatin1String("file"))
            browser_->setSource(url.isRelative() ? QUrl::fromLocalFile(folder_ + u'/' + url.toString()) : url);
        else
            DesktopHooks::instance().openUrl(url);
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(browser_->documentTitle()); });

    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("search"));
    searchBox_->setPlaceholderText(tr("Search the manual"));
    searchBox_->setClearButtonEnabled(true);
    searchBox_->setAccessibleName(tr("Search"));
    connect(searchBox_, &QLineEdit::returnPressed, this, [this] { Search(searchBox_->text()); });

    hits_ = new QListWidget(this);
    hits_->setObjectName(QStringLiteral("hits"));
    hits_->setAccessibleName(tr("Pages found"));
    // Clearing the list at the start of a new search also changes the current item, then to null,
    // and must not open anything.
    connect(hits_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item)
            return;
        OpenPage(item->data(kPageRole).toString());
        // Only the first word is looked up in the page: for "date size" that is "date". value(0)
        // gives an empty string instead of failing when the box has been emptied since the search.
        browser_->find(searchBox_->text().split(u' ', Qt::SkipEmptyParts).value(0));
    });

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("&Search:"), side);
    label->setBuddy(searchBox_);
    sideLayout->addWidget(label);
    sideLayout->addWidget(searchBox_);
    sideLayout->addWidget(hits_, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 520});
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);
    resize(760, 560);
}

void HelpWindow::OpenPage(const QString& page)
{
    // For "masks.html#editor" the hash is at 10, so the file is "masks.html" and the fragment
    // "editor". The two are split because fromLocalFile would take the '#' as part of the file
    // name.
    const qsizetype hash = page.indexOf(u'#');
    QUrl url = QUrl::fromLocalFile(folder_ + u'/' + (hash < 0 ? page : page.left(hash)));
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    browser_->setSource(url);
}

QString HelpWindow::currentPage() const { return browser_->source().fileName(); }

void HelpWindow::Search(const QString& words)
{
    hits_->clear();
    // Terms are plain pieces of text, matched without regard to case and inside longer words too.
    // A search of blanks only leaves the list empty and the open page as it is.
    const QStringList terms = words.split(u' ', Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return;
    const QStringList pages = QDir(folder_).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString& page : pages) {
        QFile file(folder_ + u'/' + page);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        // Matching runs on the plain text, so that tag and attribute names do not count as hits.
        const QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
        if (!std::all_of(terms.begin(), terms.end(),
                         [&](const QString& term) { return text.contains(term, Qt::CaseInsensitive); }))
            continue;
        // The dot does not match a line break, so a title spread over several lines is not found
        // and the row shows the file name.
        static const QRegularExpression titleTag(QStringLiteral("<title>(.*?)</title>"));
        const QString title = titleTag.match(html).captured(1);
        auto* item = new QListWidgetItem(title.isEmpty() ? page : title, hits_);
        item->setData(kPageRole, page);
    }
    // This fires the currentItemChanged handler, which opens the page; Search itself never calls
    // OpenPage.
    if (hits_->count() > 0)
        hits_->setCurrentRow(0);
}

} // namespace gemmary
