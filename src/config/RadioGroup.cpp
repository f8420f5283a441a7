#include "config/RadioGroup.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

RadioGroup::RadioGroup(const QStringList& items, QWidget* parent, Qt::Orientation orientation)
    : QGroupBox(parent)
    , group_(new QButtonGroup(this))
    , layout_(orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                            : new QVBoxLayout(this))
{
    if (orientation == Qt::Horizontal)
        layout_->addStretch();
    SetItems(items);
    // Toggled, not clicked: a click on the checked item toggles nothing, and the
    // accessible "toggle" action and the keyboard check a button without a click.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && OnClick)
            OnClick();
    });
}

void RadioGroup::SetItems(const QStringList& items)
{
    const QList<QAbstractButton*> old = group_->buttons();
    for (QAbstractButton* button : old) {
        group_->removeButton(button);
        delete button;
    }
    // New buttons would join the end of the window's Tab chain; they go after
    // the control before the group (Tab order skips controls Tab cannot reach).
    QWidget* before = previousInFocusChain();
    while (before != this && (before->focusPolicy() & Qt::TabFocus) == 0)
        before = before->previousInFocusChain();
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(QStringLiteral("%1Item%2").arg(objectName()).arg(i));
        group_->addButton(button, i);
        // Before the stretch of a row.
        layout_->insertWidget(i, button);
        QWidget::setTabOrder(before, button);
        before = button;
    }
}

QStringList RadioGroup::Items() const
{
    QStringList texts;
    for (QAbstractButton* button : group_->buttons())
        texts.append(button->text());
    return texts;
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
}

int RadioGroup::Count() const
{
    return static_cast<int>(group_->buttons().size());
}

QRadioButton* RadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}
