#include "app/CMainFrame.h"

#include "app/CGemmaryDoc.h"
#include "app/CGemmaryView.h"
#include "app/CommandActions.h"
#include "app/ExportCommand.h"
#include "app/JobGate.h"
#include "app/LockKeys.h"
#include "app/PrintCommand.h"
#include "app/ResultCommands.h"
#include "app/SearchCommand.h"
#include "app/UnreadableFilesDialog.h"
#include "desktop/UserPrompts.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/HelpWindow.h"
#include "engine/SearchSettings.h"
#include "engine/text/Texts.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

static void InitResources() { Q_INIT_RESOURCE(gemmary); }

namespace gemmary {

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), doc_(std::make_unique<CGemmaryDoc>())
{
    InitResources();
    setObjectName(QStringLiteral("mainFrame"));
    // The title is the program's name and nothing else: no document name is ever added.
    setWindowTitle(Strings::Text(Strings::kAppTitle));
    setAccessibleName(Strings::Text(Strings::kAppTitle));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("gemmary"), QIcon(QStringLiteral(":/icons/gemmary.svg"))));

    commands_ = new CommandActions(this);
    commands_->BuildMenus(menuBar());

    auto* toolbar = new QToolBar(tr("Toolbar"), this);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setAccessibleName(tr("Toolbar"));
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    commands_->BuildToolbar(toolbar);
    addToolBar(Qt::TopToolBarArea, toolbar);

    view_ = new CGemmaryView(*doc_, this);
    setCentralWidget(view_);
    view_->SetListCommands(action(CommandId::SelectAll), action(CommandId::Copy), action(CommandId::Find),
                           action(CommandId::FindNext));

    search_ = new SearchCommand(*doc_, this);

    BuildStatusBar();

    connect(action(CommandId::Search), &QAction::triggered, search_, &SearchCommand::OnSearch);
    connect(action(CommandId::Exit), &QAction::triggered, this, &QWidget::close);
    connect(action(CommandId::SaveAs), &QAction::triggered, this, [this] {
        SearchSettings settings = doc_->settings();
        RunSaveAs(this, doc_->results().rows(), doc_->results().locale(), settings);
        doc_->SetSettings(settings);
    });
    connect(action(CommandId::Print), &QAction::triggered, this,
            [this] { RunPrint(this, doc_->results().rows(), doc_->results().locale(), pageLayout_); });
    connect(action(CommandId::PrintSetup), &QAction::triggered, this, [this] {
        QPrinter printer;
        if (pageLayout_.isValid())
            printer.setPageLayout(pageLayout_);
        if (UserPrompts::instance().setUpPage(this, printer))
            pageLayout_ = printer.pageLayout();
    });
    connect(action(CommandId::About), &QAction::triggered, this, [this] {
        AboutDialog about(this);
        about.exec();
    });
    connect(action(CommandId::HelpContents), &QAction::triggered, this,
            [this] { HelpWindow::Show(this, QStringLiteral("index.html")); });
    connect(action(CommandId::HelpSearch), &QAction::triggered, this,
            [this] { HelpWindow::Show(this, QStringLiteral("index.html"), true); });
    connect(action(CommandId::SelectAll), &QAction::triggered, view_, &CGemmaryView::selectAll);
    QAction* toggleToolbar = action(CommandId::ViewToolbar);
    connect(toggleToolbar, &QAction::toggled, toolbar, &QWidget::setVisible);
    connect(toolbar, &QToolBar::visibilityChanged, toggleToolbar, &QAction::setChecked);
    connect(action(CommandId::ViewStatusBar), &QAction::toggled, statusBar(), &QWidget::setVisible);
    connect(view_, &CQxListViewView::openRequested, this, [this] {
        if (QAction* open = action(CommandId::Open); open->isEnabled())
            open->trigger();
    });
    connect(doc_.get(), &CGemmaryDoc::statusTextChanged, this, &CMainFrame::SetSummary);
    connect(doc_.get(), &CGemmaryDoc::unreadableChanged, this, &CMainFrame::ShowUnreadable);
    connect(doc_.get(), &CGemmaryDoc::cacheNoteChanged, this, &CMainFrame::ShowCacheNote);
    connect(&doc_->results(), &QAbstractItemModel::modelReset, this, &CMainFrame::UpdateCommandStates);
    connect(&doc_->results(), &QAbstractItemModel::rowsRemoved, this, &CMainFrame::UpdateCommandStates);
    new ResultCommands(this);
    connect(view_, &CQxListViewView::selectionStateChanged, this, &CMainFrame::UpdateCommandStates);
    connect(&doc_->jobs(), &JobGate::busyChanged, this, [this](bool busy) {
        UpdateCommandStates();
        if (!busy && closeAfterJob_)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    UpdateCommandStates();
    view_->setFocus();
    // The first size, kept within the screen's room: at 2x scaling 1060 x 600 is wider than many
    // screens, and the status bar would be out of sight.
    const QSize first(1060, 600);
    const QScreen* where = screen();
    const QSize room = where ? where->availableGeometry().size() : QSize();
    resize(room.isValid() ? first.boundedTo(room) : first);
}

CMainFrame::~CMainFrame()
{
    // The view and the commands go first: they hold on to the document.
    delete search_;
    delete view_;
}

QAction* CMainFrame::action(int id) const { return commands_->action(id); }

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setAccessibleName(tr("Status bar"));
    // Every prompt and summary is this label's text, with no accessible name of its own: a screen
    // reader hears the text as the label's name, and each change is announced.
    message_ = new QLabel(Strings::Text(Strings::kReady), bar);
    message_->setObjectName(QStringLiteral("message"));
    bar->addWidget(message_, 1);
    promptTimer_ = new QTimer(this);
    promptTimer_->setSingleShot(true);
    connect(promptTimer_, &QTimer::timeout, this, [this] { ShowPrompt({}); });

    // Beside the summary, not in it: a prompt that takes the message pane leaves the note shown.
    cacheNote_ = new QLabel(bar);
    cacheNote_->setObjectName(QStringLiteral("cacheNote"));
    cacheNote_->hide();
    bar->addPermanentWidget(cacheNote_);

    unreadable_ = new QToolButton(bar);
    unreadable_->setObjectName(QStringLiteral("unreadable"));
    unreadable_->setAutoRaise(true);
    unreadable_->setIcon(QIcon::fromTheme(QStringLiteral("dialog-warning")));
    unreadable_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    unreadable_->setToolTip(tr("Show which files could not be read"));
    unreadable_->setFocusPolicy(Qt::TabFocus);
    unreadable_->hide();
    connect(unreadable_, &QToolButton::clicked, this, [this] {
        UnreadableFilesDialog dialog(doc_->unreadable(), doc_->unreadableCount(), this);
        dialog.exec();
    });
    bar->addPermanentWidget(unreadable_);

    const char* names[3] = {QT_TR_NOOP("Caps Lock"), QT_TR_NOOP("Num Lock"), QT_TR_NOOP("Scroll Lock")};
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12;
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(width);
        label->setAccessibleName(tr(names[i]));
        bar->addPermanentWidget(label);
        indicators_[i] = label;
    }
    // X11 does not announce lock changes to a client that is not focused: ask now and then.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        lockTimer_ = new QTimer(this);
        lockTimer_->setInterval(300);
        connect(lockTimer_, &QTimer::timeout, this, &CMainFrame::RefreshLockIndicators);
        lockTimer_->start();
        qApp->installEventFilter(this);
    }
    RefreshLockIndicators();
}

void CMainFrame::RefreshLockIndicators()
{
    const std::optional<LockKeyState> state = QueryLockKeys();
    const bool on[3] = {state && state->capsLock, state && state->numLock, state && state->scrollLock};
    const char* texts[3] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        const QString text = on[i] ? QString::fromLatin1(texts[i]) : QString();
        if (indicators_[i]->text() != text)
            indicators_[i]->setText(text);
        indicators_[i]->setAccessibleDescription(!state ? QString() : on[i] ? tr("on") : tr("off"));
    }
}

QString CMainFrame::IndicatorText(int index) const { return indicators_[index]->text(); }

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease)
        RefreshLockIndicators();
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::event(QEvent* event)
{
    // Prompts go to the message pane. A menu item without a prompt leaves the pane blank while it
    // is highlighted; the summary comes back when no item is.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const bool blank = tip.isEmpty() && menu && menu->activeAction() && !menu->activeAction()->isSeparator();
        ShowPrompt(blank ? QStringLiteral(" ") : tip);
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::SetSummary(const QString& summary)
{
    summary_ = summary;
    ShowPrompt({}); // back to the idle text, which is now the summary
}

void CMainFrame::ShowPrompt(const QString& text, int milliseconds)
{
    promptTimer_->stop();
    if (!text.isEmpty() && milliseconds > 0)
        promptTimer_->start(milliseconds);
    const QString shown = !text.isEmpty() ? text : summary_.isEmpty() ? Strings::Text(Strings::kReady) : summary_;
    if (message_->text() != shown)
        message_->setText(shown);
}

QString CMainFrame::MessageText() const { return message_->text(); }

void CMainFrame::ShowUnreadable(qint64 count)
{
    unreadable_->setText(count > 0 ? UnreadableNotice(count) : QString());
    unreadable_->setAccessibleName(unreadable_->text());
    unreadable_->setVisible(count > 0);
}

void CMainFrame::ShowCacheNote(const QString& note)
{
    QString text = note;
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    // A long cache path must not widen the window: the pane shows the note's ends, the tip all of it.
    const int room = cacheNote_->fontMetrics().averageCharWidth() * 80;
    cacheNote_->setText(cacheNote_->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    cacheNote_->setToolTip(text);
    cacheNote_->setAccessibleName(text);
    cacheNote_->setVisible(!text.isEmpty());
}

void CMainFrame::UpdateCommandStates()
{
    commands_->UpdateStates(doc_->results().rowCount(), view_->HasSelection() ? 1 : 0, doc_->jobs().isBusy());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (JobGate& jobs = doc_->jobs(); jobs.isBusy()) {
        // The job's nested loop is still on the stack, so the window cannot go yet. A search is
        // stopped and the window closes once it has returned; a delete keeps the window until its
        // rows are updated.
        if (jobs.onClose() == JobGate::OnClose::CancelThenClose) {
            closeAfterJob_ = true;
            jobs.CancelJob();
        }
        event->ignore();
        return;
    }
    // The settings live only in memory until they are written: a profile that cannot be written
    // is named, with the cause, and the user may set it right and try again.
    while (!doc_->SaveSettings()) {
        const QString file = OpenUserProfile()->fileName();
        QString cause = ProfileWriteCause(file);
        if (cause.isEmpty())
            cause = tr("it could not be written");
        const QString text = tr("The settings could not be saved to \"%1\": %2. The paths, masks and "
                               "filters of this session will be lost.")
                                 .arg(file, cause);
        const auto answer = UserPrompts::instance().ask(this, QMessageBox::Warning, Strings::Text(Strings::kAppTitle),
                                                        text, QMessageBox::Retry | QMessageBox::Close,
                                                        QMessageBox::Retry);
        if (answer != QMessageBox::Retry)
            break;
    }
    event->accept();
    Q_EMIT closed();
}

} // namespace gemmary
