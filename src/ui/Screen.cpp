#include "ui/Screen.h"

#include "ui/ResultList.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {

// The Tab stop a box had before it became read-only.
const char *const EditablePolicy = "zampalogEditablePolicy";

bool isReadOnly(const QWidget *box)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->isReadOnly();
    if (const auto *multi = qobject_cast<const QPlainTextEdit *>(box))
        return multi->isReadOnly();
    return false;
}

// Read-only boxes show the window's background, as disabled ones do, and Tab passes them by;
// a click still reaches them, so that their text can be selected and copied.
void showEditable(QWidget *box)
{
    QPalette palette = box->palette();
    if (isReadOnly(box)) {
        if (!box->property(EditablePolicy).isValid())
            box->setProperty(EditablePolicy, int(box->focusPolicy()));
        box->setFocusPolicy(Qt::ClickFocus);
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    } else {
        const QVariant policy = box->property(EditablePolicy);
        if (!policy.isValid())
            return;
        box->setFocusPolicy(Qt::FocusPolicy(policy.toInt()));
        box->setProperty(EditablePolicy, QVariant());
        palette.setColor(QPalette::Base, QApplication::palette(box).color(QPalette::Base));
    }
    box->setPalette(palette);
}

// Selects the whole text with the cursor at its start, so that a long text shows its beginning.
void selectText(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        const int length = int(line->text().size());
        line->setSelection(length, -length);
    } else if (auto *multi = qobject_cast<QPlainTextEdit *>(box)) {
        QTextCursor cursor = multi->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        multi->setTextCursor(cursor);
    }
}

// The screen's widgets in Tab order.
QList<QWidget *> tabOrder(const QWidget *screen)
{
    QList<QWidget *> widgets;
    for (QWidget *widget = screen->nextInFocusChain(); widget && widget != screen;
         widget = widget->nextInFocusChain()) {
        if (screen->isAncestorOf(widget))
            widgets << widget;
    }
    return widgets;
}

// The button that Enter in a search box presses: the first whose caption starts with
// "Ricerca", or "Dettaglio Soggetto" (the look-up of a client).
QPushButton *searchButton(const QWidget *screen)
{
    for (QWidget *widget : tabOrder(screen)) {
        auto *button = qobject_cast<QPushButton *>(widget);
        if (button && (button->text().startsWith(QLatin1String("Ricerca")) ||
                       button->text() == QLatin1String("Dettaglio Soggetto")))
            return button;
    }
    return nullptr;
}

// The boxes in which Enter presses the search button: the editable boxes before it in Tab
// order since the previous button, within its frame when it stands in one.
QList<QLineEdit *> searchBoxes(const QWidget *screen, const QPushButton *search)
{
    QList<QLineEdit *> boxes;
    for (QWidget *widget : tabOrder(screen)) {
        if (widget == search)
            break;
        if (qobject_cast<QPushButton *>(widget))
            boxes.clear();
        else if (auto *line = qobject_cast<QLineEdit *>(widget); line && !line->isReadOnly())
            boxes << line;
    }
    for (QWidget *parent = search->parentWidget(); parent && parent != screen;
         parent = parent->parentWidget()) {
        if (qobject_cast<QGroupBox *>(parent)) {
            boxes.removeIf([parent](QLineEdit *box) { return !parent->isAncestorOf(box); });
            break;
        }
    }
    return boxes;
}

// The habits that every screen shares at the keyboard and on the desktop.
class Habits : public QObject
{
public:
    explicit Habits(Screen *screen) : QObject(screen), m_screen(screen)
    {
        screen->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_screen) {
            if (event->type() == QEvent::Show && !m_prepared) {
                m_prepared = true;
                prepareBoxes();
                growToContents();
                selectFirstBox();
            } else if (event->type() == QEvent::KeyPress) {
                return keyPressed(static_cast<QKeyEvent *>(event));
            }
            return false;
        }
        auto *box = qobject_cast<QWidget *>(watched);
        if (box && event->type() == QEvent::ReadOnlyChange) {
            showEditable(box);
        } else if (box && event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
                !isReadOnly(box))
                selectText(box);
        }
        return false;
    }

private:
    void prepareBoxes()
    {
        for (QLineEdit *line : m_screen->findChildren<QLineEdit *>()) {
            // The box inside a drop-down list is the list's own.
            if (qobject_cast<QComboBox *>(line->parentWidget()))
                continue;
            line->installEventFilter(this);
            line->setCursorPosition(0);
            // A text set by the program shows its start; the user's typing leaves the cursor
            // where it is.
            connect(line, &QLineEdit::textChanged, line, [line] {
                if (!line->hasFocus())
                    line->setCursorPosition(0);
            });
            showEditable(line);
        }
        for (QPlainTextEdit *multi : m_screen->findChildren<QPlainTextEdit *>()) {
            multi->installEventFilter(this);
            showEditable(multi);
        }
    }

    // Wide enough for the layout and for every list's columns at their given widths, within
    // the desktop.
    void growToContents()
    {
        QSize wanted = m_screen->size().expandedTo(m_screen->sizeHint());
        for (const ResultList *list : m_screen->findChildren<ResultList *>()) {
            const int columns = list->header()->length() + 2 * list->frameWidth() +
                                list->verticalScrollBar()->sizeHint().width();
            wanted.setWidth(std::max(wanted.width(), m_screen->width() + columns - list->width()));
        }
        if (const QScreen *desktop = m_screen->screen()) {
            // Room for the window's frame, which its size does not count.
            const QSize room = desktop->availableGeometry().size() - QSize(16, 48);
            wanted = wanted.boundedTo(room.expandedTo(m_screen->size()));
        }
        wanted = wanted.boundedTo(m_screen->maximumSize());
        if (wanted != m_screen->size())
            m_screen->resize(wanted);
    }

    // The first box has the focus with its text selected, so that typing replaces it.
    void selectFirstBox()
    {
        QWidget *first = m_screen->focusWidget();
        if (!first) {
            for (QWidget *widget : tabOrder(m_screen)) {
                if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
                    widget->isVisibleTo(m_screen)) {
                    first = widget;
                    break;
                }
            }
        }
        if (!first)
            return;
        first->setFocus(Qt::OtherFocusReason);
        if (!isReadOnly(first))
            selectText(first);
    }

    bool keyPressed(QKeyEvent *event)
    {
        if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            QPushButton *search = searchButton(m_screen);
            auto *box = qobject_cast<QLineEdit *>(m_screen->focusWidget());
            if (!search || !search->isEnabled() || !box ||
                !searchBoxes(m_screen, search).contains(box))
                return false;
            search->click();
            return true;
        }
        if (event->key() == Qt::Key_Escape) {
            // As "Esci" does, whatever it does on this screen.
            for (QPushButton *button : m_screen->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Esci") && button->isEnabled()) {
                    button->click();
                    return true;
                }
            }
            m_screen->close();
            return true;
        }
        return false;
    }

    Screen *m_screen;
    bool m_prepared = false;
};

} // namespace

Screen::Screen(const QString &name, const QString &title) : QWidget(nullptr)
{
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    // Every screen behaves alike at the keyboard: a box filled by the program shows its text
    // from the start; the box focused at opening, and a box entered with Tab, has its text
    // selected; read-only boxes look read-only and take no Tab stop; Enter in a search box
    // presses the search button; Esc does what "Esci" does. A screen opens wide enough for
    // its lists' columns, within the desktop.
    new Habits(this);
}
