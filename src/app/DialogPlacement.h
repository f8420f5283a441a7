#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The one place that puts message boxes and dialogs where the technician
// looks: centred on the main window, then moved as little as needed into the
// available area of the main window's screen. The main window installs it on
// the application; it places every dialog as it is shown, once the dialog's
// own show handling has settled its size (a message box fits its text there).
class DialogPlacement : public QObject
{
public:
    explicit DialogPlacement(QWidget* mainWindow);
    ~DialogPlacement() override;

    // Top = owner top + owner height / 2 - own height / 2, left likewise, then
    // kept within the owner's screen; a window larger than the screen keeps its
    // title bar in reach.
    static void centreOn(QWidget* window, const QWidget* owner);
    // For a window that places itself (the pop-up in the screen's corner, the splash).
    static void keepOwnPlace(QWidget* window);
    // The window a box or a file dialog belongs to: the active one of the
    // program's, else the main window, so that none is left without an owner.
    static QWidget* dialogParent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* mainWindow_;
    QObject* delivering_ = nullptr;
    static QPointer<DialogPlacement> installed_;
};
