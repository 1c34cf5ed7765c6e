#pragma once
// Stands in for the desktop in a test: keeps the clipboard text, counts beeps, records the URLs
// the program asked to open and answers with `openSucceeds`. Installed for its lifetime.

#include "desktop/DesktopHooks.h"
#include "results/ClipboardText.h"

#include <QMimeData>

#include <memory>
#include <vector>

namespace gemmary::test {

class ScriptedDesktop final : public DesktopHooks {
public:
    ScriptedDesktop() { SetHooks(this); }
    ~ScriptedDesktop() override { SetHooks(nullptr); }

    QString clipboard;
    int beeps = 0;
    std::vector<QUrl> opened;
    bool openSucceeds = true;

    void setClipboardText(const QString& text) override { clipboard = text; }
    // Read back as a pasting program reads it.
    void setClipboardUtf8(const QByteArray& text) override
    {
        const std::unique_ptr<QMimeData> data(TextMimeData(text));
        clipboard = data->text();
    }
    void beep() override { ++beeps; }
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url);
        return openSucceeds;
    }
};

} // namespace gemmary::test
