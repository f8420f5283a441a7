#include "config/RadioGroup.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QStringList& items, QWidget* parent)
    : QGroupBox(parent)
    , group_(new QButtonGroup(this))
{
    auto* layout = new QHBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        group_->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(group_, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick)
            OnClick();
    });
}

int RadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::SetItemIndex(int index)
{
    const int last = Count() - 1;
    if (QAbstractButton* button = group_->button(index > last ? last : index))
        button->setChecked(true);
    if (OnClick)
        OnClick();
}

int RadioGroup::Count() const
{
    return static_cast<int>(group_->buttons().size());
}

QRadioButton* RadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}
