#pragma once

#include <QDialog>

// Base of every window but the main one. Windows are created once at start and
// reused; FormCreate runs right after construction, once the window's global
// variable already points at it.
class TForm : public QDialog
{
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    virtual void FormCreate() {}

    // Shows the window modally; the receive and timeout timers keep running meanwhile.
    // Where it appears is DialogPlacement's: centred on the main window.
    int ShowModal();
};
