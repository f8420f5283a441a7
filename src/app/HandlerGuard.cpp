#include "app/HandlerGuard.h"

#include "app/Services.h"

#include <exception>

void runGuarded(const std::function<void()>& handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        // Not one of ours: shown with an empty message.
    }
    Services::prompter().message(message, {}, Prompter::Icon::Error);
}
