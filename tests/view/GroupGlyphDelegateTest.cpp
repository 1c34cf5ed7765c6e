#include "view/GroupGlyphDelegate.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace gemmary {
namespace {

// One glyph painted into a cell of 20 x 24 device pixels at a given scale, on `paper`.
QImage Paint(GroupRole role, qreal scale, const QColor& line, const QColor& paper)
{
    const QSize cell(20, 24);
    QImage image((QSizeF(cell) * scale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(paper);
    QPainter painter(&image);
    GroupGlyphDelegate::PaintGlyph(painter, role, QRect(QPoint(0, 0), cell), 2, 16, line, paper, line);
    return image;
}

// Whether row `y` (device pixels) holds a pixel close to `line` on the glyph's vertical line.
bool LineAt(const QImage& image, int y, const QColor& line)
{
    const int x = int(10 * image.devicePixelRatio()); // the line's centre: 2 + 16 / 2
    for (int dx = -1; dx <= 1; ++dx) {
        const QColor c = image.pixelColor(x + dx, y);
        if (std::abs(c.lightness() - line.lightness()) < 60)
            return true;
    }
    return false;
}

struct GlyphCase {
    GroupRole role;
    bool top;    // the line reaches the top edge (joins the row above)
    bool bottom; // the line reaches the bottom edge (joins the row below)
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << "glyph " << int(c.role); }

class GlyphShape : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphShape, JoinsTheRowsOfItsGroupAtAnyScaleAndInAnyPalette)
{
    const struct {
        QColor line, paper;
    } palettes[] = {{Qt::black, Qt::white}, {QColor(230, 230, 230), QColor(30, 30, 30)}};
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        for (const auto& p : palettes) {
            const QImage image = Paint(GetParam().role, scale, p.line, p.paper);
            EXPECT_EQ(LineAt(image, 0, p.line), GetParam().top) << scale;
            EXPECT_EQ(LineAt(image, image.height() - 1, p.line), GetParam().bottom) << scale;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Glyphs, GlyphShape,
                         ::testing::Values(GlyphCase{GroupRole::Head, false, true}, GlyphCase{GroupRole::Member, true, true},
                                           GlyphCase{GroupRole::Last, true, false}));

TEST(GlyphTest, BranchAndCornerTurnRightAtTheMiddle)
{
    for (const GroupRole role : {GroupRole::Member, GroupRole::Last}) {
        const QImage image = Paint(role, 2.0, Qt::black, Qt::white);
        const int y = image.height() / 2;
        bool right = false;
        for (int dy = -2; dy <= 2; ++dy)
            right = right || image.pixelColor(int(16 * 2.0), y + dy).lightness() < 100;
        EXPECT_TRUE(right) << int(role);
    }
    // A row that is no group member gets nothing.
    const QImage none = Paint(GroupRole(3), 1.0, Qt::black, Qt::white);
    EXPECT_EQ(none, [&] {
        QImage blank(none.size(), none.format());
        blank.setDevicePixelRatio(1.0);
        blank.fill(Qt::white);
        return blank;
    }());
}

} // namespace
} // namespace gemmary
