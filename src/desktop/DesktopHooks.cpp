/*
 * Passes clipboard, beep and URL calls on to Qt, unless SetHooks has put another object in place;
 * instance() makes that choice anew on each call.
 */
#include "desktop/DesktopHooks.h"

#include "results/ClipboardText.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>

namespace gemmary {
namespace {

class RealDesktop final : public DesktopHooks {
public:
    void setClipboardText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    // The clipboard takes ownership of the mime data object.
    void setClipboardUtf8(const QByteArray& text) override { QGuiApplication::clipboard()->setMimeData(TextMimeData(text)); }
    void beep() override { QApplication::beep(); }
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

// Not owned: whoever sets it keeps it alive until SetHooks(nullptr).
DesktopHooks* g_override = nullptr;

} // namespace

DesktopHooks& DesktopHooks::instance()
{
    static RealDesktop desktop;
    return g_override ? *g_override : desktop;
}

void DesktopHooks::SetHooks(DesktopHooks* hooks) { g_override = hooks; }

} // namespace gemmary
