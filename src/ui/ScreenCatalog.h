#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Screens opened by name, at most one live window of each: a name opens its screen, or brings
// the open one to the front with what it holds. Each folder of screens adds its own to the
// catalogue it is given; the program builds its one catalogue (shell/Screens).
class ScreenCatalog
{
public:
    using Factory = std::function<QWidget *()>;

    ScreenCatalog() = default;
    ScreenCatalog(const ScreenCatalog &) = delete;
    ScreenCatalog &operator=(const ScreenCatalog &) = delete;

    void add(const QString &name, Factory factory);
    // Whether a screen of that name can be opened.
    bool contains(const QString &name) const;
    // The names of every screen it holds, in alphabetical order.
    QStringList names() const;
    // The open window of that name, or nullptr.
    QWidget *find(const QString &name);
    // The screen of that name, opened or brought to the front; nullptr for an unknown name.
    QWidget *open(const QString &name);

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_open;
};
