#pragma once
// Help > About: the program's icon, name and version, this machine's memory, the free space
// where the program was started, and two links to the maker.

#include <QDialog>

class QLabel;

namespace gemmary {

class CIconButton;
class CLinkControl;

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    static const char* const kWebSite;
    static const char* const kMailAddress;

    explicit CAboutDialog(QWidget* parent = nullptr);

    CLinkControl* webLink() const { return webLink_; }
    CLinkControl* mailLink() const { return mailLink_; }
    QString memoryText() const;
    QString diskSpaceText() const;
    QString caption() const;

private:
    CIconButton* icon_ = nullptr;
    CLinkControl* webLink_ = nullptr;
    CLinkControl* mailLink_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* memory_ = nullptr;
    QLabel* diskSpace_ = nullptr;
};

} // namespace gemmary
