#include "app/start.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellandrovick Pro"));
    return pv::app::APP_START(app);
}
