#pragma once
// A piece of text that behaves like a web link: blue, underlined, red with a grey shadow while
// the mouse is over it, purple once opened. A click opens its target; its context menu opens it,
// copies it, or saves it as an Internet shortcut in ~/Favorites or on the Desktop.

#include <QColor>
#include <QWidget>

class QMenu;

namespace gemmary {

class LinkControl : public QWidget {
    Q_OBJECT
public:
    enum State { Normal = 0, Visited = 1, Hover = 2 };

    explicit LinkControl(QWidget* parent = nullptr);

    // With auto-size the control takes the width of its text.
    void SetLink(const QString& target, const QString& text, bool autoSize = true);
    const QString& target() const { return target_; }
    const QString& text() const { return text_; }
    State state() const { return state_; }
    QColor TextColor() const;

    // The context menu's commands.
    void Open();
    void CopyShortcut();
    void AddToFavorites();
    void AddToDesktop();

    // The context menu, and where it opens for a request from the mouse or the keyboard.
    QMenu* CreateMenu(QWidget* parent);
    QPoint MenuPosition(const QContextMenuEvent& event) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddShortcut(const QString& folder);
    void SetHover(bool on);

    QString text_;
    QString target_;
    QColor normal_{0, 0, 238};
    QColor visited_{85, 26, 139};
    QColor hover_{255, 0, 0};
    State state_ = Normal;
    State savedState_ = Normal;
    bool autoSize_ = true;
    bool menuShowing_ = false;
};

} // namespace gemmary
