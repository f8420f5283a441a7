/*
 * Loads the speed-axis pixmap from the compiled-in pictures resource. The resource is registered
 * once, on the first call, and the file is chosen by the language code.
 */
#include "config/SpeedAxisPicture.h"

// Outside any namespace, as the resource registration wants.
static void registerPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

QPixmap SpeedAxisPicture(const QString& language)
{
    registerPictures();
    return QPixmap(language == QLatin1String("Hu") ? QStringLiteral(":/pictures/speed-axis-hu")
                                                   : QStringLiteral(":/pictures/speed-axis-en"));
}
