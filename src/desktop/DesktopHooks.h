#pragma once
// What the program hands to the desktop besides dialogs: the clipboard, the beep and opening a
// URL with the desktop's application for it. Behind one seam so that tests see what was handed
// over instead of a real clipboard or a launched program.

#include <QString>
#include <QUrl>

namespace gemmary {

class DesktopHooks {
public:
    virtual ~DesktopHooks() = default;

    virtual void setClipboardText(const QString& text) = 0;
    // Plain text made as UTF-8 (see TextMimeData).
    virtual void setClipboardUtf8(const QByteArray& text) = 0;
    virtual void beep() = 0;
    // Opens with the desktop's default application; false when nothing could be started.
    virtual bool openUrl(const QUrl& url) = 0;

    static DesktopHooks& instance();
    static void SetHooks(DesktopHooks* hooks); // nullptr restores the desktop's own
};

} // namespace gemmary
