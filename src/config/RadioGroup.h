#pragma once

#include <QGroupBox>
#include <QStringList>

#include <functional>

class QBoxLayout;
class QButtonGroup;
class QRadioButton;

// A framed choice of radio buttons with an item index. OnClick reports a change
// of the checked item, whatever made it (mouse, keyboard, an accessibility
// action or SetItemIndex), and nothing else: a click on the checked item is no
// change. Tag is free for the owner.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(const QStringList& items, QWidget* parent = nullptr,
                        Qt::Orientation orientation = Qt::Horizontal);

    int ItemIndex() const;  // -1 when none is selected
    // An index beyond the items selects the last one.
    void SetItemIndex(int index);
    int Count() const;
    QRadioButton* Button(int index) const;
    // New buttons for the texts, none selected (the texts come from the language file late).
    void SetItems(const QStringList& items);
    QStringList Items() const;

    int Tag = 0;
    std::function<void()> OnClick;

private:
    QButtonGroup* group_;
    QBoxLayout* layout_;
};
