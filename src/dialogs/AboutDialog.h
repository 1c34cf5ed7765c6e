#pragma once
// Help > About: the program's icon, name and version, this machine's memory, the free space
// where the program was started, and two links to the maker.

#include <QDialog>

class QLabel;

namespace gemmary {

class IconButton;
class LinkControl;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static const char* const kWebSite;
    static const char* const kMailAddress;

    explicit AboutDialog(QWidget* parent = nullptr);

    LinkControl* webLink() const { return webLink_; }
    LinkControl* mailLink() const { return mailLink_; }
    QString memoryText() const;
    QString diskSpaceText() const;
    QString caption() const;

private:
    IconButton* icon_ = nullptr;
    LinkControl* webLink_ = nullptr;
    LinkControl* mailLink_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* memory_ = nullptr;
    QLabel* diskSpace_ = nullptr;
};

} // namespace gemmary
