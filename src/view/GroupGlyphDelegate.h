#pragma once
// Paints the group glyph in front of a file name (the FileName column): a document heading the
// group, a branch for a member, a corner for the last file. Drawn as lines in the palette's
// colours, so it is sharp at any scale and readable on a dark palette.

#include "results/GroupRole.h"
#include "view/ListRowDelegate.h"

namespace gemmary {

class GroupGlyphDelegate : public ListRowDelegate {
    Q_OBJECT
public:
    // `roleData`: the item role holding the row's GroupRole as an int (no glyph for anything else).
    GroupGlyphDelegate(int roleData, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The glyph's square side for a font: the text height, at least 16 pixels.
    static int GlyphSize(const QFontMetrics& metrics);
    // Draws the glyph of `role` into `cell`, its lines centred on a `size`-wide column starting at
    // `left`. A value that is no GroupRole draws nothing.
    static void PaintGlyph(QPainter& painter, GroupRole role, const QRect& cell, int left, int size,
                           const QColor& line, const QColor& paper, const QColor& outline);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int roleData_;
};

} // namespace gemmary
