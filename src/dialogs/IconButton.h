#pragma once
// The About box's picture: the program's icon at twice its size in a black frame with a drop
// shadow, on a button that does nothing when pressed.

#include <QAbstractButton>
#include <QIcon>

namespace gemmary {

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit IconButton(const QIcon& icon, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon icon_;
};

} // namespace gemmary
