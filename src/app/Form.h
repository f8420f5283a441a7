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
    int ShowModal();

protected:
    // Top = owner top + owner height / 2 - own height / 2, left likewise, then
    // moved into the available area of the owner's screen; nothing without an owner.
    void centreOn(const QWidget* owner);
};
