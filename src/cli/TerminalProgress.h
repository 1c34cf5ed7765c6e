#pragma once
// One self-overwriting progress line on a terminal; silent when `shown` is false (not a terminal).

#include "engine/Progress.h"

#include <QElapsedTimer>

#include <cstdio>

namespace gemmary::cli {

class TerminalProgress final : public ProgressSink {
public:
    TerminalProgress(std::FILE* stream, bool shown) : stream_(stream), shown_(shown) { clock_.start(); }
    ~TerminalProgress() override { Clear(); }

    void setMessage(const QString& text) override;
    void setRange(qint64 range) override { model_.setRange(range), model_.reset(); }
    void step(qint64 count) override;
    void stepPart(qint64 count, qint64 done, qint64 total) override;
    void Clear();

private:
    void Draw(bool force);

    std::FILE* stream_;
    bool shown_;
    ProgressModel model_;
    QString message_;
    QElapsedTimer clock_;
    qint64 lastDraw_ = -1000;
    bool drawn_ = false;
};

} // namespace gemmary::cli
