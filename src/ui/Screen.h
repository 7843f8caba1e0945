#pragma once

#include <QWidget>

// A screen of the program: a top-level window of its own, deleted when closed, so that the next
// opening starts afresh.
class Screen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Screen)

public:
    Screen(const QString &name, const QString &title);

    template <typename T> T *control(const QString &name) const
    {
        T *found = findChild<T *>(name);
        Q_ASSERT_X(found, "Screen::control", qPrintable(name));
        return found;
    }
};
