/*
 * Turns tables of Field records into laid-out Qt controls, and sets, marks and resets those
 * controls afterwards. Builder::fill() and table() share one path: makeControl() creates the
 * widget from its kind, the grid places it, setRequired() colours it if asked, and reset() writes
 * its opening value. Since reset() looks the control up by object name below the host, a control
 * has to be in the grid before that call. Text pasted or dropped into a multi-line box passes
 * through insertWithinLimit(). State that belongs to one widget (line count, button role, required
 * mark) is kept on the widget itself, as a property or in its palette.
 */
#include "ui/Form.h"

#include "core/ShortDate.h"
#include "core/db/ShownText.h"
#include "ui/BoxText.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace Form {

namespace {

// Links showLines(), which writes this property, to MultiLineBox::sizeHint(), which reads it. A
// box that never had it set reads 0 and keeps Qt's own size hint.
const char *const LinesProperty = "zampalogLines";

// A multi-line box asks for room for its lines (when given), not for Qt's usual large area.
class MultiLineBox : public QPlainTextEdit
{
public:
    QSize sizeHint() const override
    {
        if (property(LinesProperty).toInt() > 0)
            return minimumSize();
        return QPlainTextEdit::sizeHint();
    }

protected:
    // The context menu's paste, a middle click and a drop all come here.
    void insertFromMimeData(const QMimeData *source) override
    {
        if (isReadOnly() || !source || !source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        insertWithinLimit(this, source->text());
    }
};

// The Today marker is resolved at each call, so a screen reset on a later day gets that day's date
// and not the one on which its table was built.
QString initialText(const Field &field)
{
    return field.initial == Today ? ShortDate::today() : field.initial;
}

// Room for a whole usual value in the boxes whose values are longer than a box's usual width: a
// codice fiscale's 16 characters (of the widest letter or digit), an e-mail address or a street
// address as long as most. Zero for every other box.
int usualValueWidth(const Field &field, const QFontMetrics &metrics)
{
    // Captions are compared without outer spaces, capitals or a closing colon: "Codice Fiscale:"
    // becomes "codice fiscale". A renamed caption silently loses its extra width.
    QString caption = field.label.trimmed().toLower();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    if (caption == QLatin1String("codice fiscale")) {
        int widest = 0;
        for (const QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
            widest = std::max(widest, metrics.horizontalAdvance(c));
        return 16 * widest;
    }
    if (caption == QLatin1String("e-mail") || caption == QLatin1String("indirizzo"))
        return metrics.horizontalAdvance(QStringLiteral("ambulatorio.veterinario@esempio-mail.it"));
    return 0;
}

// The control comes back without a parent; the caller's layout takes it over. A new Kind needs a
// case here, or control is still null when setObjectName() is called.
QWidget *makeControl(const Field &field)
{
    QWidget *control = nullptr;
    switch (field.kind) {
    case Kind::Line:
    case Kind::ReadOnly:
    case Kind::Password: {
        auto *line = new QLineEdit;
        line->setReadOnly(field.kind == Kind::ReadOnly);
        if (field.kind == Kind::Password)
            line->setEchoMode(QLineEdit::Password);
        // Measured before the box has a parent, so a font given later to the screen does not
        // change this width.
        const QFontMetrics metrics = line->fontMetrics();
        if (const int value = usualValueWidth(field, metrics); value > 0) {
            // A box's usual width holds 17 "x"; the rest of it is its frame and margins.
            const int frame =
                line->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
            // With a size hint of 133 pixels and an "x" of 7, the frame is 133 - 119 = 14; a value
            // of 176 pixels then needs a box of 190.
            line->setMinimumWidth(value + frame);
        }
        control = line;
        break;
    }
    case Kind::Multi: {
        auto *multi = multiLineBox();
        // Tab moves on to the next field, as in the single-line boxes, rather than typing a tab
        // into the text.
        multi->setTabChangesFocus(true);
        control = multi;
        break;
    }
    case Kind::Combo: {
        auto *combo = new QComboBox;
        combo->addItems(field.entries);
        control = combo;
        break;
    }
    case Kind::Check:
        control = new QCheckBox(field.label);
        break;
    case Kind::Option:
        control = new QRadioButton(field.label);
        break;
    }
    control->setObjectName(field.name);
    return control;
}

} // namespace

void setRequired(QWidget *field, bool required)
{
    // Starting from the application's palette, not the field's own, is what removes an earlier
    // green when required is false. Any other colour set on the field's palette is dropped too.
    QPalette palette = QApplication::palette(field);
    if (required)
        palette.setColor(QPalette::Base, RequiredColour);
    field->setPalette(palette);
}

bool isRequired(const QWidget *field)
{
    // The background is the only record of the mark, so whatever replaces a field's palette also
    // changes this answer.
    return field->palette().color(QPalette::Base) == RequiredColour;
}

// Finds out the control's type by casting, as the field's kind is not consulted. When no control
// has that name every cast gives null and nothing happens.
void reset(QWidget *screen, const Field &field)
{
    auto *control = screen->findChild<QWidget *>(field.name);
    if (auto *line = qobject_cast<QLineEdit *>(control)) {
        line->setText(initialText(field));
    } else if (auto *multi = qobject_cast<QPlainTextEdit *>(control)) {
        multi->setPlainText(initialText(field));
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // An initial entry that is empty or not in the list selects the first one: findText()
        // gives -1, which would otherwise leave the list with no selection.
        const int index = field.initial.isEmpty() ? 0 : combo->findText(field.initial);
        combo->setCurrentIndex(index < 0 ? 0 : index);
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        check->setChecked(field.initial == QLatin1String("1"));
    } else if (auto *option = qobject_cast<QRadioButton *>(control)) {
        // Qt does not untick the chosen button of an auto-exclusive group. Among options side by
        // side, the earlier choice goes away when the option whose initial value is "1" is reset.
        option->setChecked(field.initial == QLatin1String("1"));
    }
}

// Replaces the whole text without the limit or the control-character filter, which apply to pasted
// text. Null and other kinds of widget are left alone.
void setText(QWidget *box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(text);
    else if (auto *multi = qobject_cast<QPlainTextEdit *>(box))
        multi->setPlainText(text);
}

QPlainTextEdit *multiLineBox()
{
    return new MultiLineBox;
}

QString withoutControls(const QString &pasted)
{
    // Only a difference in length raises the notice, so it relies on shownText() removing
    // characters rather than swapping them one for one.
    QString text = Sql::shownText(pasted);
    if (text.size() != pasted.size())
        Messages::notice(QStringLiteral("Il testo incollato conteneva caratteri di controllo, "
                                        "che non si possono salvare: sono stati tolti."));
    return text;
}

void insertWithinLimit(QPlainTextEdit *box, const QString &pasted)
{
    QString text = withoutControls(pasted);
    // Read after withoutControls(), whose notice may hold the program in a message box until the
    // user closes it.
    QTextCursor cursor = box->textCursor();
    // characterCount() includes the document's final paragraph mark, hence the -1, and the
    // selection is about to be replaced, so it does not count. With 65,530 characters, 10 of them
    // selected, kept is 65,520 and room is 15: a paste of 20 loses its last 5.
    const int kept = box->document()->characterCount() - 1 -
                     int(cursor.selectionEnd() - cursor.selectionStart());
    // setText() can have filled the box past the limit; room is then 0, not negative.
    const int room = std::max(0, MultiLineLimit - kept);
    const bool cut = text.size() > room;
    if (cut)
        text.truncate(room);
    cursor.insertText(text);
    // textCursor() hands out a copy, so it is set back to leave the box's cursor after the
    // inserted text.
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    if (cut)
        Messages::notice(QStringLiteral("Il testo supera i 65.535 caratteri che la casella può "
                                        "contenere: la parte in più non è stata inserita."));
}

// Call it once the boxes exist: each name must be that of a multi-line box below screen. The
// assertion is compiled out of release builds.
void showLines(QWidget *screen, const QStringList &names, int lines)
{
    for (const QString &name : names) {
        auto *multi = screen->findChild<QPlainTextEdit *>(name);
        Q_ASSERT_X(multi, "Form::showLines", qPrintable(name));
        const QFontMetrics metrics = multi->fontMetrics();
        const QMargins margins = multi->contentsMargins();
        const int documentMargin = 2 * qRound(multi->document()->documentMargin());
        // Three lines of 16 pixels, a document margin of 4 and contents margins of 1 above and
        // below give 48 + 8 + 2 = 58.
        multi->setMinimumHeight(lines * metrics.lineSpacing() + documentMargin + margins.top() +
                                margins.bottom());
        multi->setMinimumWidth(metrics.averageCharWidth() * 40);
        // When the window grows, the boxes written at length take the height first.
        multi->setSizePolicy(QSizePolicy::Expanding,
                             lines > 2 ? QSizePolicy::Expanding : QSizePolicy::Preferred);
        // Set before updateGeometry(), which makes the layout ask again for the size hint that
        // depends on it.
        multi->setProperty(LinesProperty, lines);
        multi->updateGeometry();
    }
}

Builder::Builder(QWidget *screen) : m_screen(screen), m_layout(new QVBoxLayout(screen))
{
    // The button row is the layout's last item from the start, and add() counts on that. Its
    // leading stretch pushes the buttons to the right.
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_layout->addLayout(m_buttons);
}

void Builder::fill(QWidget *host, const QList<Field> &fields, int columns)
{
    auto *grid = new QGridLayout(host);
    int index = 0;
    for (const Field &field : fields) {
        // Each field takes two grid columns, caption and control. With columns = 2, the field at
        // index 3 goes to row 1, grid columns 2 and 3. columns must be at least 1, as it is a
        // divisor.
        const int row = index / columns;
        const int column = (index % columns) * 2;
        ++index;
        QWidget *control = makeControl(field);
        if (field.kind == Kind::Check || field.kind == Kind::Option) {
            grid->addWidget(control, row, column, 1, 2);
        } else {
            // A caption of several lines is a stack of labels, one per line ("Cognome" with
            // "Ragione" below it); the first one names the box.
            const QStringList lines = field.label.split(QLatin1Char('\n'));
            auto *labels = new QVBoxLayout;
            labels->setSpacing(0);
            for (const QString &line : lines) {
                auto *label = new QLabel(line);
                if (labels->isEmpty()) {
                    if (!field.labelName.isEmpty())
                        label->setObjectName(field.labelName);
                    label->setBuddy(control);
                }
                labels->addWidget(label);
            }
            grid->addLayout(labels, row, column,
                            field.kind == Kind::Multi ? Qt::AlignTop : Qt::Alignment());
            grid->addWidget(control, row, column + 1);
        }
        if (field.required)
            setRequired(control, true);
        // Comes after addWidget(), which makes the control a child of host; before that the search
        // by name would not find it.
        reset(host, field);
    }
}

QGroupBox *Builder::section(const QString &heading, const QList<Field> &fields, int columns)
{
    auto *box = new QGroupBox(heading);
    fill(box, fields, columns);
    add(box);
    return box;
}

QWidget *Builder::fields(const QList<Field> &fields, int columns)
{
    auto *host = new QWidget;
    fill(host, fields, columns);
    // fill() has just created this layout. Without its margins, the unframed fields are not
    // indented inside the screen's own.
    host->layout()->setContentsMargins(0, 0, 0, 0);
    add(host);
    return host;
}

QPushButton *Builder::button(const QString &name, const QString &caption)
{
    return button(name, caption, roleOfCaption(caption));
}

QPushButton *Builder::button(const QString &name, const QString &caption, Role role)
{
    QPushButton *button = makeButton(name, caption, role);
    m_buttons->addWidget(button);
    return button;
}

void Builder::add(QWidget *widget)
{
    // Inserts just above the button row: with two sections already there, count() is 3 and the new
    // widget gets index 2. An item appended directly through layout() would end up below the
    // buttons and upset this count.
    m_layout->insertWidget(m_layout->count() - 1, widget);
}

namespace {

const char *const RoleProperty = "zampalogRole";

} // namespace

Role roleOfCaption(const QString &caption)
{
    // Tested before the "Dettaglio" prefix below, which would otherwise claim "Dettaglio Soggetto"
    // as a Detail button. Comparisons respect capitals, and "Esci" and "Salva" must match whole: a
    // longer caption starting with "Salva" gets no role.
    if (caption.startsWith(QLatin1String("Ricerca")) ||
        caption.startsWith(QLatin1String("Cerca")) ||
        caption == QLatin1String("Dettaglio Soggetto") || caption == QLatin1String("Lista Note"))
        return Role::Search;
    if (caption.startsWith(QLatin1String("Dettaglio")))
        return Role::Detail;
    if (caption == QLatin1String("Esci"))
        return Role::Exit;
    if (caption == QLatin1String("Salva"))
        return Role::Save;
    return Role::None;
}

void setRole(QPushButton *button, Role role)
{
    button->setProperty(RoleProperty, static_cast<int>(role));
}

Role roleOf(const QPushButton *button)
{
    // A button never given a role reads as 0, which is Role::None as long as None stays first in
    // the enum.
    return static_cast<Role>(button->property(RoleProperty).toInt());
}

QPushButton *makeButton(const QString &name, const QString &caption)
{
    return makeButton(name, caption, roleOfCaption(caption));
}

QPushButton *makeButton(const QString &name, const QString &caption, Role role)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    // Qt makes push buttons in a dialog auto-default, so Enter could press one of them without
    // this.
    button->setAutoDefault(false);
    setRole(button, role);
    return button;
}

QWidget *table(const QList<QList<Field>> &groups, const QStringList &boxHeadings)
{
    auto *host = new QWidget;
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    const qsizetype boxes = boxHeadings.size();
    // A group spans one caption column plus one per heading. With three headings the span is 4, so
    // the second group has its captions in column 4 and its boxes in columns 5 to 7.
    const int span = static_cast<int>(boxes) + 1;
    int base = 0;
    for (const QList<Field> &group : groups) {
        for (qsizetype i = 0; i < boxes; ++i)
            grid->addWidget(new QLabel(boxHeadings[i]), 0, base + 1 + static_cast<int>(i));
        // Row 0 holds the headings, and the first labelled field moves to row 1. A group must
        // therefore begin with a labelled field, and a row must have no more boxes than headings,
        // or it runs into the next group's columns.
        int row = 0;
        int box = 0;
        for (const Field &field : group) {
            QLabel *label = nullptr;
            if (!field.label.isEmpty()) {
                ++row;
                box = 0;
                label = new QLabel(field.label);
                // As tall as a box, so that the caption stands level with its boxes even in a
                // row made tall by a box of several lines.
                label->setMinimumHeight(QLineEdit().sizeHint().height());
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                grid->addWidget(label, row, base, Qt::AlignTop);
            }
            QWidget *control = makeControl(field);
            if (auto *multi = qobject_cast<QPlainTextEdit *>(control))
                multi->setMaximumHeight(multi->fontMetrics().lineSpacing() * 3);
            // Room for an amount such as "1250,00" in every box of the table.
            control->setMinimumWidth(
                std::max(control->minimumWidth(),
                         control->fontMetrics().horizontalAdvance(QStringLiteral("00000000000"))));
            // The label names its row and belongs to the row's first box.
            if (label)
                label->setBuddy(control);
            grid->addWidget(control, row, base + 1 + box++, Qt::AlignTop);
            if (field.required)
                setRequired(control, true);
            reset(host, field);
        }
        base += span;
    }
    return host;
}

} // namespace Form
