#pragma once
// A printer stand-in for the progress box: it only counts ABORT.
#include <QObject>

namespace pvtest {

class FakePrinter : public QObject
{
    Q_OBJECT
public:
    int aborts = 0;
    Q_INVOKABLE void ABORT() { ++aborts; }
};

} // namespace pvtest
