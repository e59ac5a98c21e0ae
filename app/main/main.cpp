/*
 * Tunes the allocator before the QApplication exists, names the application, then returns what
 * APP_START returns.
 */
#include "app/start.h"
#include "platform/print/allocator.h"

#include <QApplication>

int main(int argc, char **argv)
{
    pv::print::tuneAllocator();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellandrovick Pro"));
    return pv::app::APP_START(app);
}
