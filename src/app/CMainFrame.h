#pragma once
// The main window: menus, toolbar and status bar around the results view. It owns the document
// the view shows and the Search command that fills it. Its title is always "Gemmary"; the status
// bar's message pane shows the last search's summary in place of "Ready".

#include <QMainWindow>
#include <QPageLayout>

#include <memory>

class QLabel;
class QToolButton;
class QTimer;

namespace gemmary {

class CGemmaryDoc;
class CGemmaryView;
class CommandActions;
class SearchCommand;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    CGemmaryDoc& doc() const { return *doc_; }
    CGemmaryView* view() const { return view_; }
    SearchCommand& search() const { return *search_; }
    CommandActions& commands() const { return *commands_; }
    QAction* action(int id) const;

    // The summary of the last search; empty: the idle text "Ready".
    void SetSummary(const QString& summary);
    const QString& summary() const { return summary_; }
    // What the message pane shows now: a prompt while one is up, else the summary or "Ready".
    QString MessageText() const;
    // Shows `text` in the message pane in place of the summary, for `milliseconds` (0: until the
    // next prompt or summary); an empty text brings the summary back.
    void ShowPrompt(const QString& text, int milliseconds = 0);

    // The lock indicators as shown (blank when the platform does not tell).
    QString IndicatorText(int index) const;
    void RefreshLockIndicators();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildStatusBar();
    void UpdateCommandStates();
    void ShowUnreadable(qint64 count);
    void ShowCacheNote(const QString& note);

    std::unique_ptr<CGemmaryDoc> doc_; // outlives the view and the commands, which use it
    CGemmaryView* view_ = nullptr;
    SearchCommand* search_ = nullptr;
    CommandActions* commands_ = nullptr;
    QLabel* message_ = nullptr;
    QToolButton* unreadable_ = nullptr;
    QLabel* cacheNote_ = nullptr;
    QLabel* indicators_[3] = {};
    QTimer* lockTimer_ = nullptr;
    QString summary_;
    QPageLayout pageLayout_; // File > Print Setup's choice, for this session
    QTimer* promptTimer_ = nullptr;
    bool closeAfterJob_ = false;
};

} // namespace gemmary
