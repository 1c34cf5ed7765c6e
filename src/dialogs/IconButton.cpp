/*
 * Paints an icon inside a thin frame with a shadow, at a fixed size derived from the style's large
 * icon size.
 */
#include "dialogs/IconButton.h"

#include "engine/text/Texts.h"

#include <QPainter>
#include <QStyle>

namespace gemmary {

IconButton::IconButton(const QIcon& icon, QWidget* parent) : QAbstractButton(parent), icon_(icon)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(Strings::Text(Strings::kAppTitle));
    setFixedSize(sizeHint());
}

QSize IconButton::sizeHint() const
{
    // A large icon size of 32 gives 2 * 32 + 8 = 72 pixels a side.
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    return {2 * icon + 8, 2 * icon + 8};
}

void IconButton::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // At 72 pixels the frame's far edge is pixel 67 and the shadow starts at 68; the picture
    // covers 2 to 65, one pixel clear of the frame.
    painter.drawRect(0, 0, w - 4 - 1, h - 4 - 1);
    // The shadow: strips right of and below the frame.
    painter.fillRect(QRect(QPoint(w - 4, 4), QPoint(w - 1, h - 1)), Qt::darkGray);
    painter.fillRect(QRect(QPoint(4, h - 4), QPoint(w - 1, h - 1)), Qt::darkGray);
    const QRect picture(2, 2, w - 8, h - 8);
    painter.drawPixmap(picture, icon_.pixmap(picture.size(), devicePixelRatioF()));
}

} // namespace gemmary
