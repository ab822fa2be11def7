/*
 * Owns a QTimer that the constructor starts and whose destruction stops it; active() stays false
 * for a period of 0 or less.
 */
#include "ui/qt/timer.h"

#include <QTimer>

gperiodicTimer::gperiodicTimer(int32_t milliseconds, std::function<void()> procedure) : timer(std::make_unique<QTimer>())
{
    if (milliseconds <= 0)
        return;
    QObject::connect(timer.get(), &QTimer::timeout, [procedure = std::move(procedure)] { procedure(); });
    timer->start(milliseconds);
}

// Defined here because deleting the QTimer needs its full type, which the header only declares.
gperiodicTimer::~gperiodicTimer() = default;

bool gperiodicTimer::active() const { return timer->isActive(); }
