#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

// The bold caption that stands over a group of boxes on the record screens.
inline QLabel *boldHeading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
