#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

// A label that opens a web address when clicked, like a link on a web page:
// blue, underlined, with the hand cursor; purple once it has been clicked.
class THyperLink : public QLabel
{
    Q_OBJECT
public:
    explicit THyperLink(QWidget* parent = nullptr);

    QString URL() const { return url_; }
    void SetURL(const QString& url) { url_ = url; }

    // Opens the address (nothing when it is empty), fires clicked(), then marks the link visited.
    virtual void Click();

    static QColor linkColour();    // blue
    static QColor visitedColour(); // purple

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setTextColour(const QColor& colour);

    QString url_;
    bool pressed_ = false;
};
