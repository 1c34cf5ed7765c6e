/*
 * Stores each message or step first and then asks Draw to repaint, so an update dropped for coming
 * too soon still shows with the next one that gets through.
 */
#include "cli/TerminalProgress.h"

#include "cli/Commands.h"

namespace gemmary::cli {

namespace {
constexpr qint64 kRedrawMs = 100;
constexpr int kWidth = 79;
} // namespace

void TerminalProgress::setMessage(const QString& text)
{
    message_ = text;
    Draw(false);
}

void TerminalProgress::step(qint64 count)
{
    model_.step(count);
    Draw(false);
}

void TerminalProgress::stepPart(qint64 count, qint64 done, qint64 total)
{
    model_.stepPart(count, done, total);
    Draw(false);
}

void TerminalProgress::Draw(bool force)
{
    if (!shown_)
        return;
    const qint64 now = clock_.elapsed();
    // lastDraw_ starts at -1000, so the first draw passes at once: 0 + 1000 is not below 100.
    if (!force && now - lastDraw_ < kRedrawMs)
        return;
    lastDraw_ = now;
    QString line = message_;
    if (model_.range() > 0)
        line = QStringLiteral("[%1%] ").arg(model_.barValue() / 2, 3) + line;
    // Cut to 76 characters plus three dots, 79 in all: a wrapped line could not be overwritten by
    // \r.
    if (line.size() > kWidth)
        line = line.left(kWidth - 3) + QStringLiteral("...");
    // \r and erase-to-end-of-line keep it on one line.
    Write(stream_, "\r\033[K" + line.toUtf8());
    std::fflush(stream_);
    drawn_ = true;
}

void TerminalProgress::Clear()
{
    if (drawn_) {
        Write(stream_, "\r\033[K");
        std::fflush(stream_);
        drawn_ = false;
    }
}

} // namespace gemmary::cli
