#pragma once

#include <QGroupBox>

#include <functional>

class QButtonGroup;
class QRadioButton;

// A framed choice of radio buttons with an item index. Setting the index by
// code raises the click as the user's choice does; Tag is free for the owner.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const;
    // An index beyond the items selects the last one.
    void SetItemIndex(int index);
    int Count() const;
    QRadioButton* Button(int index) const;

    int Tag = 0;
    std::function<void()> OnClick;

private:
    QButtonGroup* group_;
};
