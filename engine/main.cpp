/*
 * Passes the arguments after the program name, as QStrings, and a Qt engine to appMain.
 */
#include "app_entry.h"
#include "qt_engine.h"

#include <QString>
#include <QStringList>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QtEngine engine(argc, argv);
    return appMain(arguments, engine);
}
