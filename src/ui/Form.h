#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Screens are built from field tables: a list of (label, control name, kind, value at opening)
// in screen order, under a heading.
namespace Form {

enum class Kind {
    Line,     // single-line box
    ReadOnly, // single-line box the user cannot change
    Password, // typed characters shown as "*"
    Multi,    // multi-line box
    Combo,    // fixed drop-down list
    Check,    // check box; the label is its caption
    Option,   // option button; the label is its caption
};

// The value at opening that stands for today's date in the short form.
inline const QString Today = QStringLiteral("\x01today");

struct Field
{
    QString label;
    QString name;
    Kind kind = Kind::Line;
    QString initial = QString(); // text, list entry to select, or "1" for a ticked box
    QStringList entries = {};    // the entries of a list
    bool required = false;       // shown light green
    QString labelName = QString();
};

inline const QColor RequiredColour(192, 255, 192);

// What a button does for the keyboard: Enter in a search box presses the screen's Search
// button, a double-click on a list row its Detail button, Esc its Exit button. A screen with a
// Save button asks before closing with typed data it has not saved.
enum class Role { None, Search, Detail, Exit, Save };
// The role the clinic's captions have always meant: "Ricerca…", "Cerca…", "Dettaglio Soggetto"
// (the look-up of a client) and "Lista Note" search; any other "Dettaglio…" opens the chosen
// row; "Esci" exits; "Salva" saves.
Role roleOfCaption(const QString &caption);
void setRole(QPushButton *button, Role role);
Role roleOf(const QPushButton *button);

// A button not yet placed, with its control name, caption and role, that Enter never presses
// by default.
QPushButton *makeButton(const QString &name, const QString &caption);
QPushButton *makeButton(const QString &name, const QString &caption, Role role);

// Light green marks a required field; otherwise the box has its normal background.
void setRequired(QWidget *field, bool required);
bool isRequired(const QWidget *field);

class Builder
{
public:
    // Lays the screen out top to bottom: sections first, then a row of buttons.
    explicit Builder(QWidget *screen);

    // A titled frame holding the fields in a grid of `columns` label/control pairs.
    QGroupBox *section(const QString &heading, const QList<Field> &fields, int columns = 1);
    // The fields without a frame.
    QWidget *fields(const QList<Field> &fields, int columns = 1);
    // A button of the row at the foot of the screen (makeButton()).
    QPushButton *button(const QString &name, const QString &caption);
    QPushButton *button(const QString &name, const QString &caption, Role role);
    // A widget of the screen's own, placed below what is already there.
    void add(QWidget *widget);
    QVBoxLayout *layout() const { return m_layout; }

private:
    void fill(QWidget *host, const QList<Field> &fields, int columns);
    QWidget *m_screen;
    QVBoxLayout *m_layout;
    QHBoxLayout *m_buttons = nullptr;
};

// Fields in rows under headings over their boxes: each field with a label starts a row, and a
// field without one adds a box to the row before it (a service with its minimum and maximum).
// Each group of fields stands beside the one before, with the headings again. The widget is
// not yet placed on a screen.
QWidget *table(const QList<QList<Field>> &groups, const QStringList &boxHeadings);

// Puts a field back to its value at opening.
void reset(QWidget *screen, const Field &field);

} // namespace Form
