#pragma once
// Sets TZ for one test and puts the old value back.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <optional>

namespace gemmary::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (qEnvironmentVariableIsSet("TZ"))
            old_ = qgetenv("TZ");
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            qputenv("TZ", *old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<QByteArray> old_;
};

} // namespace gemmary::test
