/*
 * Moves a settings value by one step: the current number is read afresh, stepped and clamped by
 * the bounds, then handed to the write function.
 */
#include "numbersetting.h"

NumberSetting::NumberSetting(settingsrules::NumberBounds bounds, std::function<int()> read,
                             std::function<void(int)> write, QObject *parent)
    : QObject(parent), m_bounds(bounds), m_read(std::move(read)), m_write(std::move(write))
{}

void NumberSetting::decrease()
{
    if (canDecrease()) m_write(m_bounds.stepped(value(), -1));
}

void NumberSetting::increase()
{
    if (canIncrease()) m_write(m_bounds.stepped(value(), +1));
}
