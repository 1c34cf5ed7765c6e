/*
 * Draws a piece of text as a link and opens its target through DesktopHooks, by mouse or by key.
 * Mouse enter and leave go through SetHover, which lays Hover over a remembered state, and a
 * successful Open records Visited in whichever of the two is not Hover. The painted colour follows
 * state_, so a change of state is followed by update. The context menu is a second way to Open and
 * leads to the copy and shortcut commands.
 */
#include "dialogs/LinkControl.h"

#include "desktop/DesktopHooks.h"
#include "desktop/UserPrompts.h"
#include "dialogs/InternetShortcut.h"
#include "engine/text/Texts.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

namespace gemmary {

LinkControl::LinkControl(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void LinkControl::SetLink(const QString& target, const QString& text, bool autoSize)
{
    autoSize_ = autoSize;
    target_ = target;
    text_ = text;
    setAccessibleName(text);
    setToolTip(target);
    // Auto-size fits only the width to the text. A height the control already has is kept; the
    // hint's height is used when the height is still 0.
    if (autoSize_)
        resize(sizeHint().width(), height() > 0 ? height() : sizeHint().height());
    updateGeometry();
    update();
}

QSize LinkControl::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Room for the shadow drawn 2 pixels right and down.
    return {metrics.horizontalAdvance(text_) + 2, metrics.height() + 2};
}

QColor LinkControl::TextColor() const
{
    switch (state_) {
    case Visited: return visited_;
    case Hover: return hover_;
    case Normal: break;
    }
    return normal_;
}

void LinkControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    // drawText takes the baseline, not the top: with an ascent of 12 the text goes to (0, 12) and
    // its shadow to (2, 14). The shadow is drawn first so that the link covers it.
    const int ascent = fontMetrics().ascent();
    if (state_ == Hover) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(2, 2 + ascent, text_);
    }
    painter.setPen(TextColor());
    painter.drawText(0, ascent, text_);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void LinkControl::SetHover(bool on)
{
    // The state under the hover is saved once, on the way in; a second call with the same value
    // changes nothing, so savedState_ cannot become Hover here. A Normal link that is entered,
    // opened and left goes Hover with Normal saved, then Hover with Visited saved, then Visited.
    if (on && state_ != Hover) {
        savedState_ = state_;
        state_ = Hover;
        update();
    } else if (!on && state_ == Hover) {
        state_ = savedState_;
        update();
    }
}

void LinkControl::enterEvent(QEnterEvent* event)
{
    SetHover(true);
    QWidget::enterEvent(event);
}

void LinkControl::leaveEvent(QEvent* event)
{
    SetHover(false);
    QWidget::leaveEvent(event);
}

void LinkControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // After the click has been handled, as a posted command would.
        QMetaObject::invokeMethod(this, &LinkControl::Open, Qt::QueuedConnection);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LinkControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Open();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LinkControl::Open()
{
    // fromUserInput also accepts a target without a scheme. When opening fails the link keeps its
    // state and colour.
    if (!DesktopHooks::instance().openUrl(QUrl::fromUserInput(target_)))
        return;
    // Opened while the mouse is over it: visited once the mouse leaves.
    if (state_ == Hover)
        savedState_ = Visited;
    else
        state_ = Visited;
    update();
}

void LinkControl::CopyShortcut() { DesktopHooks::instance().setClipboardText(target_); }

void LinkControl::AddToFavorites() { AddShortcut(QDir::homePath() + QStringLiteral("/Favorites")); }

void LinkControl::AddToDesktop()
{
    AddShortcut(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void LinkControl::AddShortcut(const QString& folder)
{
    QString path;
    // path is an output of the call; only the Occupied message uses it.
    const ShortcutOutcome outcome = WriteInternetShortcut(folder, target_, &path);
    QString message;
    if (outcome == ShortcutOutcome::Escapes)
        message = tr("The shortcut was not made: its name would put it outside %1.").arg(folder);
    else if (outcome == ShortcutOutcome::Occupied)
        message = tr("The shortcut was not made: %1 is already there and is not a shortcut.").arg(path);
    // A shortcut that simply could not be written is left unsaid, as with a failed Open.
    if (!message.isEmpty())
        UserPrompts::instance().ask(window(), QMessageBox::Warning, Strings::Text(Strings::kAppTitle), message,
                                    QMessageBox::Ok, QMessageBox::Ok);
}

QMenu* LinkControl::CreateMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(tr("&Open"), this, &LinkControl::Open);
    menu->addAction(tr("Copy Shor&tcut"), this, &LinkControl::CopyShortcut);
    menu->addAction(tr("Add to &Favorites"), this, &LinkControl::AddToFavorites);
    menu->addAction(tr("Add to &Desktop"), this, &LinkControl::AddToDesktop);
    return menu;
}

QPoint LinkControl::MenuPosition(const QContextMenuEvent& event) const
{
    // A request from the keyboard has no useful mouse position, so the menu opens just inside the
    // control's top left corner.
    if (event.reason() == QContextMenuEvent::Keyboard)
        return mapToGlobal(QPoint(5, 5));
    return event.globalPos();
}

void LinkControl::contextMenuEvent(QContextMenuEvent* event)
{
    // The link drops its hover look before the menu appears. A leave event that follows finds no
    // Hover and does nothing.
    SetHover(false);
    QMenu* menu = CreateMenu(this);
    // Each request builds a new menu; without this they would pile up as children until the
    // control is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menuShowing_ = true;
    setCursor(Qt::ArrowCursor);
    // popup returns at once, so the hand cursor is restored when the menu hides, not after the
    // call.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        menuShowing_ = false;
        setCursor(Qt::PointingHandCursor);
    });
    menu->popup(MenuPosition(*event));
    event->accept();
}

} // namespace gemmary
