/*
 * Maps push buttons to ids and turns their clicked signals into buttonToggled. When one is
 * checked, the slot unchecks the others itself; setChecked() does not emit clicked, so this does
 * not call the slot again.
 */
#include "widgets/TrelButtonGroup.h"

#include <QPushButton>

TrelButtonGroup::TrelButtonGroup(QObject *parent)
    : QObject(parent)
{}

void TrelButtonGroup::addButton(QPushButton *button, int id)
{
    if (!button || m_ids.contains(button))
        return;
    m_ids.insert(button, id);
    connect(button, &QPushButton::clicked, this, &TrelButtonGroup::onOneButtonClicked);
    // A deleted panel button must not stay behind as a dangling key.
    connect(button, &QObject::destroyed, this, [this, button] { m_ids.remove(button); });
}

void TrelButtonGroup::removeButton(QPushButton *button)
{
    if (!m_ids.remove(button))
        return;
    // Drops both connections made in addButton(), clicked and destroyed.
    disconnect(button, nullptr, this, nullptr);
}

void TrelButtonGroup::setId(QPushButton *button, int id)
{
    auto it = m_ids.find(button);
    // An unknown button is ignored: inserting it here would leave it without connections.
    if (it != m_ids.end())
        *it = id;
}

void TrelButtonGroup::onOneButtonClicked(bool checked)
{
    auto *clickedButton = qobject_cast<QPushButton *>(sender());
    if (!m_ids.contains(clickedButton))
        return;
    if (checked) {
        // A snapshot: a receiver may change the group.
        const auto ids = m_ids;
        // With ids 1, 2 and 3, checking 2 reports 1 and 3 as false, in no fixed order, and then 2
        // as true.
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            if (it.key() == clickedButton)
                continue;
            it.key()->setChecked(false);
            emit buttonToggled(it.value(), it.key()->isChecked());
        }
    }
    emit buttonToggled(m_ids.value(clickedButton), checked);
}

#include "moc_TrelButtonGroup.cpp"
