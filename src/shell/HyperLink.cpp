/*
 * Makes a label behave as a link. The constructor sets the hand cursor, blue text and an
 * underlined plain font. A left press followed by a left release inside the label runs Click,
 * which opens the stored address through the prompter service, emits clicked and turns the text
 * purple.
 */
#include "shell/HyperLink.h"

#include "app/HandlerGuard.h"
#include "app/Services.h"

#include <QMouseEvent>
#include <QUrl>

THyperLink::THyperLink(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextColour(linkColour());
    QFont f = font();
    f.setBold(false);
    f.setItalic(false);
    f.setStrikeOut(false);
    f.setUnderline(true);
    setFont(f);
}

QColor THyperLink::linkColour()
{
    return QColor(0, 0, 255);
}

QColor THyperLink::visitedColour()
{
    return QColor(128, 0, 128);
}

void THyperLink::setTextColour(const QColor& colour)
{
    // Only WindowText changes, the role a label draws its text in.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void THyperLink::Click()
{
    // An empty address would make the desktop open something of its own choosing.
    if (!url_.isEmpty())
        Services::prompter().openUrl(QUrl(url_, QUrl::TolerantMode));
    emit clicked();
    setTextColour(visitedColour());
}

void THyperLink::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void THyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label after a press inside it, or with another button, is no click;
    // the flag is cleared on every release.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        runGuarded([this] { Click(); });
}
