/*
 * Keeps a square free in front of each file name and draws the row's group glyph into it. The base
 * class paints the cell first, calling initStyleOption for its layout, where an empty decoration
 * claims the room. paint then prepares its own option the same way and asks the style where that
 * decoration lies, so both steps must agree on column and size. PaintGlyph works only from its
 * arguments, in pixels of the painter it is given.
 */
#include "view/GroupGlyphDelegate.h"

#include "results/Columns.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace gemmary {

GroupGlyphDelegate::GroupGlyphDelegate(int roleData, QObject* parent)
    : ListRowDelegate(parent), roleData_(roleData)
{
}

int GroupGlyphDelegate::GlyphSize(const QFontMetrics& metrics) { return std::max(16, metrics.height()); }

void GroupGlyphDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    ListRowDelegate::initStyleOption(option, index);
    if (index.column() != ColumnNumber(Column::FileName))
        return;
    // A decoration with no icon: the style keeps the glyph's room free, we paint into it.
    const int size = GlyphSize(option->fontMetrics);
    // Set for each row of the column, with or without a glyph, so that all file names start at the
    // same offset.
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->decorationSize = QSize(size, size);
    option->icon = QIcon();
}

void GroupGlyphDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Background and text go first, and the glyph is drawn over them. The base works on its own
    // copy of the option, so what it filled in is not visible here.
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != ColumnNumber(Column::FileName))
        return;
    // Missing role data also converts to 0; only isInt tells it from a real value of 0.
    bool isInt = false;
    const int role = index.data(roleData_).toInt(&isInt);
    // Relies on Head being the lowest and Last the highest value of GroupRole.
    if (!isInt || role < int(GroupRole::Head) || role > int(GroupRole::Last))
        return;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect decoration = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
    const bool selected = opt.state & QStyle::State_Selected;
    // Disabled wins over active, so a greyed list gets grey lines even in the active window.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active)  ? QPalette::Active
                                                                             : QPalette::Inactive;
    const QColor line = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor paper = opt.palette.color(group, QPalette::Base);
    const QColor outline = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Link);
    painter->save();
    // The lines run to the cell's edges; the clip keeps them out of neighbouring cells. The
    // surrounding save and restore also undo the pen, brush and antialiasing that PaintGlyph
    // leaves changed.
    painter->setClipRect(opt.rect);
    PaintGlyph(*painter, GroupRole(role), opt.rect, decoration.left(), decoration.width(), line, paper, outline);
    painter->restore();
}

void GroupGlyphDelegate::PaintGlyph(QPainter& painter, GroupRole role, const QRect& cell, int left, int size,
                                    const QColor& line, const QColor& paper, const QColor& outline)
{
    if (role != GroupRole::Head && role != GroupRole::Member && role != GroupRole::Last)
        return;
    const qreal unit = size / 16.0; // the glyph is laid out on a 16 x 16 grid
    // Whole pixels only: size 20 gives 1.25 and a width of 1, size 24 gives 1.5 and a width of 2.
    const qreal width = std::max<qreal>(1.0, std::round(unit));
    // Line centres on pixel centres of an odd width, so one-pixel lines stay one pixel wide.
    const qreal x = std::floor(left + size / 2.0) + (int(width) % 2 ? 0.5 : 0.0);
    const qreal top = cell.top();
    // QRect::bottom() is the last row of pixels, so the edge is one further; without the 1 the
    // line would break between two rows.
    const qreal bottom = cell.bottom() + 1;
    const qreal middle = std::floor((top + bottom) / 2.0) + (int(width) % 2 ? 0.5 : 0.0);
    const qreal right = left + size;

    QPen pen(line, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen);
    switch (role) {
    // With size 16, left 0 and a cell 20 high from 0, middle is 10.5 and the page spans 4.5 to
    // 13.5 across and 5.5 to 17.5 down. In a low cell the height gives way, so the outline stays
    // inside.
    case GroupRole::Head: {
        // A page with a folded corner and three text lines; the group's line leaves from below it.
        const qreal h = std::min<qreal>(12 * unit, cell.height() - 2 * width);
        const qreal w = 9 * unit;
        const QRectF page(std::round(x - w / 2) + 0.5, std::round(middle - h / 2) + 0.5, std::round(w),
                          std::round(h));
        const qreal fold = 3 * unit;
        QPainterPath path;
        path.moveTo(page.topLeft());
        path.lineTo(page.right() - fold, page.top());
        path.lineTo(page.right(), page.top() + fold);
        path.lineTo(page.bottomRight());
        path.lineTo(page.bottomLeft());
        path.closeSubpath();
        painter.setPen(QPen(outline, width));
        painter.setBrush(paper);
        painter.drawPath(path);
        painter.setPen(QPen(line, std::max<qreal>(1.0, std::round(unit * 0.75))));
        // Dividing by 4.5 leaves more room below the last line than between lines: a page from 5.5
        // with height 12 gets them at 8.5, 11.5 and 14.5.
        for (int i = 1; i <= 3; ++i) {
            const qreal y = std::round(page.top() + i * page.height() / 4.5) + 0.5;
            painter.drawLine(QPointF(page.left() + 2 * unit, y), QPointF(page.right() - 2 * unit, y));
        }
        painter.setPen(pen);
        // The outline is centred on the page's edge, so the stem starts half a width lower, where
        // the outline ends.
        painter.drawLine(QPointF(x, page.bottom() + width / 2), QPointF(x, bottom));
        break;
    }
    case GroupRole::Member:
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        painter.drawLine(QPointF(x, middle), QPointF(right, middle));
        break;
    // One path, so that the miter join fills the corner; two flat-capped lines would leave a notch
    // there.
    case GroupRole::Last: {
        QPainterPath corner;
        corner.moveTo(x, top);
        corner.lineTo(x, middle);
        corner.lineTo(right, middle);
        // drawPath also fills an open path, as if it were closed, so a brush left on the painter
        // would show as a triangle.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(corner);
        break;
    }
    }
}

} // namespace gemmary
