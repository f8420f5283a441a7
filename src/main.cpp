#include "app/ProgramEntry.h"
#include "app/Services.h"

#include <QApplication>

#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        return RunProgram(app);
    } catch (const std::exception& error) {
        Services::prompter().message(QString::fromLocal8Bit(error.what()), {}, Prompter::Icon::Error);
    } catch (...) {
        Services::prompter().message(QString(), {}, Prompter::Icon::Error);
    }
    // An error that reached the entry is not a normal end.
    return 1;
}
