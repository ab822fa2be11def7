#include "ui/qt/application.h"

#include <QApplication>

gapplication::gapplication(int& argc, char** argv) : argc(argc), argv(argv), app(std::make_unique<QApplication>(argc, argv)) {}

gapplication::~gapplication() = default;

std::vector<std::string> gapplication::arguments() const
{
    // The toolkit removed its own options from argv and lowered argc.
    if (argc < 2)
        return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

int gapplication::run() { return QApplication::exec(); }

void gapplication::exitEventLoop(int status)
{
    // Queued, so that any thread may ask and the loop ends from within itself.
    if (QCoreApplication* a = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            a, [status] { QCoreApplication::exit(status); }, Qt::QueuedConnection);
}
