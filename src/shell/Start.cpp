#include "shell/Start.h"

#include "shell/Credentials.h"
#include "ui/Language.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// Watches a window for its first paint, then lets the event loop finish it (the paint reaches
// the screen in the same turn) before it runs what waited.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *window, std::function<void()> then)
        : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_then;
    bool m_seen = false;
};

} // namespace

namespace Start {

void prepare()
{
    QApplication::setApplicationName(QStringLiteral("Zampalog"));
    QApplication::setOrganizationName(QStringLiteral("Zampalog"));
    // Dates and numbers in Italian from the first window on; Qt's own texts come with rest().
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // The login window already meets the database; the command line never comes here.
    Messages::showDatabaseFailures();
}

void afterPainted(QWidget *window, std::function<void()> rest)
{
    new FirstPaint(window, std::move(rest));
}

void rest()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The icon (an image read through Qt's image plugins) reaches the windows already shown.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon.png")));
    Language::useItalian();
    // The database opens while the name and password are typed; a message of its own, if any,
    // comes over the login window.
    Credentials::takeOverSettingsLogin();
}

} // namespace Start
