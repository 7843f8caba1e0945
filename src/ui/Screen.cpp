#include "ui/Screen.h"

#include "ui/BoxText.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Set on a list or a check box the user changed since the screen's data was last saved.
const char *const ChangedByUser = "zampalogChangedByUser";

// While set, screens close without asking (the program ends, or a question was already asked).
bool closingWithoutQuestions = false;

void reportCutText()
{
    Messages::notice(QStringLiteral("Il testo supera i 65.535 caratteri che la casella può "
                                    "contenere: la parte in più non è stata inserita."));
}

// A paste into a line box, without the control characters.
void pasteShown(QLineEdit *line)
{
    line->insert(Form::withoutControls(QGuiApplication::clipboard()->text()));
}

// A paste into a multi-line box takes what the box can still hold, never more.
void pasteWithinLimit(QPlainTextEdit *multi)
{
    Form::insertWithinLimit(multi, QGuiApplication::clipboard()->text());
}

// Whatever way text came in (a drop, the context menu), a box never keeps more than it can.
void cutToLimit(QPlainTextEdit *multi)
{
    QTextDocument *document = multi->document();
    if (multi->isReadOnly() || document->characterCount() - 1 <= Form::MultiLineLimit)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(Form::MultiLineLimit);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    reportCutText();
}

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

// The main window, when it is shown.
const QMainWindow *shownMainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<QMainWindow *>(window); main && main->isVisible())
            return main;
    }
    return nullptr;
}

// The bottom of the main window's menu bar on the desktop, or the area's top without one.
int belowTheMenu(const QMainWindow *main, const QRect &area)
{
    if (!main)
        return area.top();
    const QWidget *bar = main->menuWidget();
    return bar && bar->isVisible() ? bar->mapToGlobal(QPoint(0, bar->height())).y()
                                   : main->geometry().top();
}

// The most a screen's contents can take: the desktop's available area below the main window's
// menu, less a window frame. A screen is shown before its frame is known, so the frame counted
// is the main window's when it has one, and at least a usual title bar and border.
QSize roomForContents(const QWidget *screen)
{
    const QScreen *desktop = screen->screen();
    if (!desktop)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QRect area = desktop->availableGeometry();
    const QMainWindow *main = shownMainWindow();
    const int below = std::max(area.top(), belowTheMenu(main, area));
    QSize frame(16, 48);
    if (main)
        frame = frame.expandedTo(main->frameGeometry().size() - main->geometry().size());
    return {area.width() - frame.width(), area.bottom() + 1 - below - frame.height()};
}

// A push button, or a row of them with the spaces between: what a screen's foot holds.
bool holdsOnlyButtons(QLayoutItem *item)
{
    if (QWidget *widget = item->widget())
        return qobject_cast<QPushButton *>(widget) != nullptr;
    QLayout *layout = item->layout();
    if (!layout)
        return false;
    bool buttons = false;
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *inner = layout->itemAt(index);
        if (inner->spacerItem())
            continue;
        if (!holdsOnlyButtons(inner))
            return false;
        buttons = true;
    }
    return buttons;
}

// The object name of the scroll area that holds a screen too large for its desktop.
const char *const ContentsName = "screenContents";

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

// The button that Enter in a search box presses: the first with the search role.
QPushButton *searchButton(const QWidget *screen)
{
    for (QWidget *widget : tabOrder(screen)) {
        auto *button = qobject_cast<QPushButton *>(widget);
        if (button && Form::roleOf(button) == Form::Role::Search)
            return button;
    }
    return nullptr;
}

// The button that opens the row chosen in a list: the first with the detail role.
QPushButton *detailButton(const QWidget *screen)
{
    for (QPushButton *button : screen->findChildren<QPushButton *>()) {
        if (Form::roleOf(button) == Form::Role::Detail)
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

// The button that saves what the screen shows, when it has one.
QPushButton *saveButton(const QWidget *screen)
{
    for (QPushButton *button : screen->findChildren<QPushButton *>()) {
        if (Form::roleOf(button) == Form::Role::Save)
            return button;
    }
    return nullptr;
}

// The question before closing screens that hold unsaved data, naming them: "Dati non salvati
// nelle finestre "A" e "B". Uscire senza salvare?"
QString unsavedScreensQuestion(QStringList titles)
{
    titles.sort();
    QString named = titles.takeLast();
    if (!titles.isEmpty())
        named = titles.join(QStringLiteral(", ")) + QStringLiteral(" e ") + named;
    return (titles.isEmpty() ? QStringLiteral("Dati non salvati nella finestra %1. ")
                             : QStringLiteral("Dati non salvati nelle finestre %1. "))
               .arg(named) +
           QStringLiteral("Uscire senza salvare?");
}

} // namespace

// The habits that every screen shares at the keyboard and on the desktop.
class Screen::Habits : public QObject
{
public:
    explicit Habits(Screen *screen) : QObject(screen), m_screen(screen)
    {
        screen->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *list = qobject_cast<ResultList *>(watched)) {
            // Enter on a row does what a double click does.
            if (event->type() != QEvent::KeyPress)
                return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
                !list->currentIndex().isValid())
                return false;
            return openDetail();
        }
        if (watched == m_screen) {
            if (event->type() == QEvent::Show && !m_prepared) {
                m_prepared = true;
                prepareBoxes();
                m_screen->followSaveButtons();
                scrollWhenTooLarge();
                growToContents();
                placeBelowTheMenu();
                awaitTheFrame();
                selectFirstBox();
            } else if (event->type() == QEvent::KeyPress) {
                return keyPressed(static_cast<QKeyEvent *>(event));
            }
            return false;
        }
        auto *box = qobject_cast<QWidget *>(watched);
        if (auto *multi = qobject_cast<QPlainTextEdit *>(watched);
            multi && event->type() == QEvent::KeyPress && !multi->isReadOnly() &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            pasteWithinLimit(multi);
            return true;
        }
        if (auto *line = qobject_cast<QLineEdit *>(watched);
            line && event->type() == QEvent::KeyPress && !line->isReadOnly() &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            pasteShown(line);
            return true;
        }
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
            connect(multi, &QPlainTextEdit::textChanged, multi, [multi] { cutToLimit(multi); });
        }
        // A double click on a row, or Enter, does what the screen's detail button does.
        for (ResultList *list : m_screen->findChildren<ResultList *>()) {
            list->installEventFilter(this);
            connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &row) {
                if (row.isValid())
                    openDetail();
            });
        }
        // A line box tells by itself whether the user changed it (QLineEdit::isModified), and a
        // multi-line box's document whether it changed since it was last set; a list or a
        // check box changed by the user is marked.
        for (QComboBox *combo : m_screen->findChildren<QComboBox *>()) {
            connect(combo, &QComboBox::activated, combo,
                    [combo] { combo->setProperty(ChangedByUser, true); });
        }
        for (QAbstractButton *check : m_screen->findChildren<QAbstractButton *>()) {
            if (check->isCheckable())
                connect(check, &QAbstractButton::clicked, check,
                        [check] { check->setProperty(ChangedByUser, true); });
        }
    }

    // A screen larger than its desktop shows its contents in a scroll area, and the row of
    // buttons at its foot below it, always in view.
    void scrollWhenTooLarge()
    {
        QLayout *outer = m_screen->layout();
        if (!outer || m_screen->findChild<QScrollArea *>(ContentsName))
            return;
        const QSize room = roomForContents(m_screen);
        const QSize wanted = m_screen->size().expandedTo(m_screen->sizeHint());
        if (wanted.width() <= room.width() && wanted.height() <= room.height())
            return;
        QList<QLayoutItem *> foot;
        if (auto *column = qobject_cast<QVBoxLayout *>(outer)) {
            while (column->count() > 1 && holdsOnlyButtons(column->itemAt(column->count() - 1)))
                foot.prepend(column->takeAt(column->count() - 1));
        }
        const QMargins margins = outer->contentsMargins();
        // Made inside the screen, so that moving the boxes keeps their Tab order.
        auto *scroll = new QScrollArea(m_screen);
        scroll->setObjectName(ContentsName);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setWidgetResizable(true);
        auto *contents = new QWidget(scroll->viewport());
        contents->setLayout(outer);
        scroll->setWidget(contents);
        auto *layout = new QVBoxLayout(m_screen);
        layout->setContentsMargins(0, 0, 0, margins.bottom());
        outer->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
        layout->addWidget(scroll, 1);
        for (QLayoutItem *item : std::as_const(foot)) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(margins.left(), 0, margins.right(), 0);
            if (QLayout *buttons = item->layout()) {
                row->addLayout(buttons);
            } else {
                row->addWidget(item->widget());
                delete item;
            }
            layout->addLayout(row);
        }
        // The old layout's minimum was the screen's; the new one's is the scroll area's.
        m_screen->setMinimumSize(0, 0);
        layout->activate();
        scroll->show();
        // As large as the contents with the scroll bars they need, within the room.
        const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
        QSize size = wanted;
        if (wanted.height() > room.height())
            size.rwidth() += bar;
        if (wanted.width() > room.width())
            size.rheight() += bar;
        m_screen->resize(size.boundedTo(room.expandedTo(m_screen->minimumSizeHint())));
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

    // Below the main window's menu bar, each screen a step lower and to the right of the one
    // opened before it, within the desktop's available area: a screen never covers the menu.
    void placeBelowTheMenu()
    {
        const QMainWindow *main = shownMainWindow();
        int shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window != m_screen && qobject_cast<Screen *>(window))
                ++shown;
        }
        if (!main)
            return;
        const QScreen *desktop = main->screen();
        if (!desktop)
            return;
        const QRect area = desktop->availableGeometry();
        const int below = belowTheMenu(main, area);
        // The frame around a window's contents: the screen's own once known, else the main
        // window's.
        const int titleBar =
            std::max({0, main->geometry().top() - main->frameGeometry().top(),
                      m_screen->geometry().top() - m_screen->frameGeometry().top()});
        const int border =
            std::max({0, main->geometry().left() - main->frameGeometry().left(),
                      m_screen->geometry().left() - m_screen->frameGeometry().left()});
        const int step = m_screen->fontMetrics().height() + 8;
        const int steps = shown % 8;
        QPoint corner(main->frameGeometry().left() + steps * step, below + steps * step);
        // Within the area: as tall and wide as fits below the menu.
        const QSize room(area.right() + 1 - area.left() - 2 * border,
                         area.bottom() + 1 - below - titleBar - border);
        if (room.isValid() && !m_screen->size().boundedTo(room).isEmpty())
            m_screen->resize(m_screen->size().boundedTo(room));
        const QSize frame = m_screen->size() + QSize(2 * border, titleBar + border);
        corner.setX(std::clamp(corner.x(), area.left(),
                               std::max(area.left(), area.right() + 1 - frame.width())));
        corner.setY(
            std::clamp(corner.y(), below, std::max(below, area.bottom() + 1 - frame.height())));
        m_screen->move(corner);
    }

    // A window manager gives a window its frame only once it is on the desktop, and tells no
    // widget: for a moment after showing, the screen looks for it and, once it is there, takes
    // its place below the menu again, with the frame it has.
    void awaitTheFrame()
    {
        auto *timer = new QTimer(this);
        timer->setInterval(25);
        connect(timer, &QTimer::timeout, this, [this, timer, ticks = 0]() mutable {
            const bool framed = m_screen->frameGeometry() != m_screen->geometry();
            if (framed && m_screen->isVisible())
                placeBelowTheMenu();
            if (framed || ++ticks >= 80) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }

    // The first box to type in has the focus, with its text selected so that typing replaces
    // it: the first editable text box in Tab order, or the first control without one.
    void selectFirstBox()
    {
        QWidget *first = m_screen->focusWidget();
        const auto takesTab = [this](const QWidget *widget) {
            return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
                   widget->isVisibleTo(m_screen);
        };
        if (!first) {
            for (QWidget *widget : tabOrder(m_screen)) {
                const bool text =
                    qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget);
                if (text && takesTab(widget) && !isReadOnly(widget) &&
                    !qobject_cast<QComboBox *>(widget->parentWidget())) {
                    first = widget;
                    break;
                }
            }
        }
        if (!first) {
            for (QWidget *widget : tabOrder(m_screen)) {
                if (takesTab(widget)) {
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

    bool openDetail()
    {
        QPushButton *detail = detailButton(m_screen);
        if (!detail || !detail->isEnabled() || !detail->isVisible())
            return false;
        detail->click();
        return true;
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
                if (Form::roleOf(button) == Form::Role::Exit && button->isEnabled()) {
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

bool Screen::hasUnsavedInput() const
{
    if (!m_asks && !saveButton(this))
        return false;
    // What was typed to find a row, in a search frame, is no data to save.
    QList<QLineEdit *> criteria;
    if (const QPushButton *search = searchButton(this)) {
        for (const QWidget *parent = search->parentWidget(); parent && parent != this;
             parent = parent->parentWidget()) {
            if (qobject_cast<const QGroupBox *>(parent)) {
                criteria = searchBoxes(this, search);
                break;
            }
        }
    }
    for (QLineEdit *line : findChildren<QLineEdit *>()) {
        if (line->isModified() && !line->isReadOnly() && !criteria.contains(line))
            return true;
    }
    for (const QPlainTextEdit *multi : findChildren<QPlainTextEdit *>()) {
        if (multi->document()->isModified() && !multi->isReadOnly())
            return true;
    }
    for (const QWidget *widget : findChildren<QWidget *>()) {
        if (widget->property(ChangedByUser).toBool())
            return true;
    }
    return false;
}

void Screen::followSaveButtons()
{
    if (m_asks)
        return;
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (Form::roleOf(button) != Form::Role::Save)
            continue;
        auto setbacks = std::make_shared<int>(0);
        connect(button, &QPushButton::pressed, this,
                [setbacks] { *setbacks = Messages::setbacks(); });
        connect(button, &QPushButton::clicked, this, [this, setbacks] {
            if (Messages::setbacks() == *setbacks)
                inputSaved();
        });
    }
}

void Screen::inputSaved()
{
    for (QLineEdit *line : findChildren<QLineEdit *>())
        line->setModified(false);
    for (QPlainTextEdit *multi : findChildren<QPlainTextEdit *>())
        multi->document()->setModified(false);
    for (QWidget *widget : findChildren<QWidget *>())
        widget->setProperty(ChangedByUser, QVariant());
}

void Screen::closeEvent(QCloseEvent *event)
{
    if (!closingWithoutQuestions && hasUnsavedInput() &&
        !Messages::ask(QStringLiteral("Uscire senza salvare?"))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool Screen::closeAll(bool ask)
{
    QList<QPointer<Screen>> screens;
    QStringList unsaved;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *screen = qobject_cast<Screen *>(window); screen && screen->isVisible()) {
            screens << screen;
            if (screen->hasUnsavedInput())
                unsaved << QLatin1Char('"') + screen->windowTitle() + QLatin1Char('"');
        }
    }
    if (ask && !unsaved.isEmpty() && !Messages::ask(unsavedScreensQuestion(unsaved)))
        return false;
    const bool before = closingWithoutQuestions;
    closingWithoutQuestions = true;
    bool closed = true;
    for (const QPointer<Screen> &screen : std::as_const(screens)) {
        if (screen)
            closed = screen->close() && closed;
    }
    closingWithoutQuestions = before;
    return closed;
}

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
