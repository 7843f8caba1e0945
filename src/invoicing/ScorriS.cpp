/*
 * Browses the stored invoices one at a time in fifteen editable boxes and writes edits back when
 * the user moves on or closes the screen. The table in boundColumns() drives it: the position of
 * an entry is also that of its box, its label, its remembered text and its value in a row read.
 * m_row holds the row on screen and m_shown its texts as last read or stored; changed() compares
 * the boxes with m_shown to decide whether writeBack() has to run. The navigator buttons all go
 * through move(), which writes first and reads second.
 */
#include "invoicing/ScorriS.h"

#include "core/Money.h"
#include "core/ShortDate.h"
#include "core/db/columns/InvoiceColumns.h"
#include "core/stores/Invoices.h"
#include "core/stores/StoredAmount.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/Picture.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString boxName(int index)
{
    return QStringLiteral("Text%1").arg(index + 1);
}

// Names count from 1 and indexes from 0, as in boxName(): the fifteen columns use Label1 to
// Label15. Label16 is the product caption, so a sixteenth column would clash with it.
QString labelName(int index)
{
    return QStringLiteral("Label%1").arg(index + 1);
}

// The outcome of reading one box: a value to store, or the reason for refusing it in words for the
// user. A null value can be an accepted one, so callers must test the refusal and not the value.
struct Parsed
{
    QVariant value;
    QString refusal; // empty when the text is accepted
};

Parsed parse(const ScorriS::Bound &bound, const QString &text)
{
    const QString name =
        QStringLiteral("%1 (\"%2\")").arg(QString(bound.column), QString::fromUtf8(bound.label));
    const QString trimmed = text.trimmed();
    switch (bound.holds) {
    case ScorriS::Holds::Text:
        // An emptied box becomes a null of string type, not an empty string. The test is on the
        // raw text, so a box holding only spaces is kept as typed.
        return {text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text), {}};
    case ScorriS::Holds::WholeNumber: {
        // The year and the number identify the invoice: neither may be left out.
        if (trimmed.isEmpty())
            return {{}, QStringLiteral("Il campo %1 non può restare vuoto").arg(name)};
        // The pattern lets only ASCII digits with an optional sign reach toLongLong: "+12" gives
        // 12, while "12a" and "1.200" leave ok false. A number too large for 64 bits passes the
        // pattern but fails the conversion, and is refused the same way.
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        bool ok = false;
        const qint64 number = whole.match(trimmed).hasMatch() ? trimmed.toLongLong(&ok) : 0;
        if (!ok)
            return {{},
                    QStringLiteral("Valore non valido per il campo %1: \"%2\" non è un numero "
                                   "intero")
                        .arg(name, text)};
        return {number, {}};
    }
    case ScorriS::Holds::Amount: {
        // An amount may be missing: an empty box becomes a null double, which stays distinct from
        // a typed 0.
        if (trimmed.isEmpty())
            return {QVariant(QMetaType(QMetaType::Double)), {}};
        const std::optional<double> amount = Money::parse(trimmed);
        if (!amount)
            return {{},
                    QStringLiteral("Valore non valido per il campo %1: \"%2\" non è un numero "
                                   "(scrivere per esempio 12,50)")
                        .arg(name, text)};
        return {*amount, {}};
    }
    }
    return {};
}

} // namespace

// "Numero fattura" must stay first, since writeBack() sends the focus to m_boxes[0] when the
// number is already taken. The last value of an entry paints its label red.
const QList<ScorriS::Bound> &ScorriS::boundColumns()
{
    static const QList<Bound> columns = {
        {"Numero fattura", InvoiceColumns::Number, Holds::WholeNumber, true},
        {"Data fattura", InvoiceColumns::Date, Holds::Text, true},
        {"Codice Cliente", InvoiceColumns::ClientCode, Holds::Text, true},
        {"Stato Fattura", InvoiceColumns::State, Holds::Text, true},
        {"Anno Riferimento", InvoiceColumns::Year, Holds::WholeNumber, true},
        {"Tipo Pagamento", InvoiceColumns::PaymentType, Holds::Text, true},
        {"Importo Visita", InvoiceColumns::Visit, Holds::Amount, false},
        {"Importo Vaccini", InvoiceColumns::Vaccines, Holds::Amount, false},
        {"Importo Chirurgia", InvoiceColumns::Surgery, Holds::Amount, false},
        {"Prestazioni Mediche", InvoiceColumns::Medical, Holds::Amount, false},
        {"Esami di Laboratorio", InvoiceColumns::Laboratory, Holds::Amount, false},
        {"Importo Terapia", InvoiceColumns::Therapy, Holds::Amount, false},
        {"Totale Complessivo", InvoiceColumns::Total, Holds::Amount, false},
        {"IVA", InvoiceColumns::Vat, Holds::Amount, false},
        {"ENPAV", InvoiceColumns::Enpav, Holds::Amount, false},
    };
    return columns;
}

ScorriS::ScorriS() : Screen(QStringLiteral("ScorriS"), QStringLiteral("Scorri Fatture"))
{
    Form::Builder form(this);
    QList<Form::Field> fields;
    const QList<Bound> &columns = boundColumns();
    for (int i = 0; i < columns.size(); ++i)
        fields.append({QString::fromUtf8(columns[i].label),
                       boxName(i),
                       Form::Kind::Line,
                       {},
                       {},
                       false,
                       labelName(i)});
    QWidget *boxes = form.fields(fields, 2);

    // The bound boxes on the left, the decorative frame on the right.
    form.layout()->removeWidget(boxes);
    auto *body = new QWidget;
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(boxes, 1);
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    auto *frameLayout = new QVBoxLayout(frame);
    auto *product = new QLabel(QStringLiteral("Zampalog"));
    product->setObjectName(QStringLiteral("Label16"));
    QFont productFont(QStringLiteral("Arial"));
    productFont.setPointSizeF(20.25);
    productFont.setBold(true);
    product->setFont(productFont);
    product->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(product);
    frameLayout->addWidget(
        Picture::fromProgramFolder(QStringLiteral("Image1"), QStringLiteral("animali.jpg")), 0,
        Qt::AlignCenter);
    frameLayout->addStretch();
    bodyLayout->addWidget(frame);
    form.add(body);

    // The navigator: first, previous, its caption, next, last.
    auto *navigator = new QFrame;
    navigator->setObjectName(QStringLiteral("Data1"));
    navigator->setFrameShape(QFrame::Panel);
    navigator->setFrameShadow(QFrame::Sunken);
    auto *navigatorLayout = new QHBoxLayout(navigator);
    navigatorLayout->setContentsMargins(2, 2, 2, 2);
    // Each call appends its button to the layout, so the order of the calls below, with the
    // caption between the second and the third, is the order on screen.
    const auto navigation = [navigator, navigatorLayout](const char *name, const char *arrow,
                                                         const char *tip) {
        auto *button = new QToolButton(navigator);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QString::fromUtf8(arrow));
        button->setToolTip(QString::fromUtf8(tip));
        button->setAccessibleName(QString::fromUtf8(tip));
        navigatorLayout->addWidget(button);
        return button;
    };
    connect(navigation("MoveFirst", "|◀", "Prima fattura"), &QToolButton::clicked, this,
            &ScorriS::moveFirst);
    connect(navigation("MovePrevious", "◀", "Fattura precedente"), &QToolButton::clicked, this,
            &ScorriS::movePrevious);
    auto *caption = new QLabel(QStringLiteral("Scorri Fatture"));
    caption->setAlignment(Qt::AlignCenter);
    navigatorLayout->addWidget(caption, 1);
    connect(navigation("MoveNext", "▶", "Fattura successiva"), &QToolButton::clicked, this,
            &ScorriS::moveNext);
    connect(navigation("MoveLast", "▶|", "Ultima fattura"), &QToolButton::clicked, this,
            &ScorriS::moveLast);
    form.add(navigator);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, [this] {
                // close() delivers the close event before it returns, and an event sent this way
                // is not spontaneous. The flag, raised just for the call, tells closeEvent() that
                // the user asked, so that a refused value is reported.
                m_leaving = true;
                close();
                m_leaving = false;
            });

    for (int i = 0; i < columns.size(); ++i) {
        auto *edit = control<QLineEdit>(boxName(i));
        edit->setProperty("DataField", QString(columns[i].column));
        edit->setAccessibleName(QString::fromUtf8(columns[i].label));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
        m_boxes.append(edit);
        if (columns[i].red) {
            auto *label = control<QLabel>(labelName(i));
            QPalette red = label->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            label->setPalette(red);
        }
    }
    // Must come last: show() writes into m_boxes, which is complete only now. m_row is still
    // empty, so this first move has nothing to write back.
    moveFirst();
}

void ScorriS::moveFirst()
{
    move(Invoices::Step::First);
}

void ScorriS::movePrevious()
{
    move(Invoices::Step::Previous);
}

void ScorriS::moveNext()
{
    move(Invoices::Step::Next);
}

void ScorriS::moveLast()
{
    move(Invoices::Step::Last);
}

void ScorriS::move(Invoices::Step step)
{
    // A refused or failed write stops the move before anything is read, so the typed texts stay in
    // their boxes to be corrected.
    if (changed() && !writeBack(Report::Yes))
        return;
    // Rows are visited in storing order; every move reads afresh, so the browser also sees
    // invoices stored since it opened.
    using Invoices::Step;
    // Previous and Next need a shown row to start from; with none they are skipped and the boxes
    // stay empty. First and Last work without one, so they can still find an invoice stored after
    // the screen opened on an empty table.
    const bool stepsFromShown = step == Step::Previous || step == Step::Next;
    bool found = false;
    if (!stepsFromShown || m_row)
        found = show(step);
    // Past either end the browser stays on the invoice it shows, read again.
    if (!found && m_row && !show(Step::Same))
        showNothing();
    if (!found && !m_row)
        showNothing();
}

// Reads the row that the step leads to and makes it the shown one. When there is none it returns
// false before changing anything, which lets move() try again with Step::Same from the old row.
bool ScorriS::show(Invoices::Step step)
{
    QStringList columns;
    for (const Bound &bound : boundColumns())
        columns << QString(bound.column);
    const std::optional<Invoices::StoredRow> row =
        Invoices::browse(m_db, columns, step, m_row.value_or(0));
    if (!row)
        return false;
    m_row = row->rowid;
    m_shown.clear();
    const QList<Bound> &bounds = boundColumns();
    for (int i = 0; i < bounds.size(); ++i) {
        // Numbers in the clinic's form, an absent value as empty.
        const QVariant &value = row->values.at(i);
        const QString text = bounds[i].holds == Holds::Amount ? StoredAmount::text(value)
                             : value.isNull()                 ? QString()
                                                              : value.toString();
        // The displayed form is remembered, not the stored value, so that changed() compares like
        // with like and the formatting of an amount does not count as an edit.
        m_shown << text;
        m_boxes[i]->setText(text);
        m_boxes[i]->setReadOnly(false);
        m_boxes[i]->setCursorPosition(0);
    }
    return true;
}

// Without a row there is nothing an edit could be written to, so the boxes are locked; the next
// successful show() unlocks them.
void ScorriS::showNothing()
{
    m_row.reset();
    m_shown.clear();
    for (QLineEdit *box : std::as_const(m_boxes)) {
        box->clear();
        box->setReadOnly(true);
    }
}

// The comparison is on text: 12,5 typed over 12,50 counts as a change though the amount is the
// same, while a box put back to its first text does not.
bool ScorriS::changed() const
{
    if (!m_row)
        return false;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i]->text() != m_shown.value(i))
            return true;
    }
    return false;
}

// Checks every box first and then stores the changed ones in a single update, so a refusal leaves
// the row untouched. A row must be shown, because *m_row is read: both callers ask changed()
// first, which is false without one. Report::No keeps the refusals raised here silent.
bool ScorriS::writeBack(Report report)
{
    const QList<Bound> &bounds = boundColumns();
    Invoices::ColumnValues changes;
    QVariant year;
    QVariant number;
    for (int i = 0; i < bounds.size(); ++i) {
        const QString text = m_boxes[i]->text();
        const Parsed parsed = parse(bounds[i], text);
        const QString column = QString(bounds[i].column);
        if (!parsed.refusal.isEmpty()) {
            if (report == Report::Yes) {
                Messages::error(parsed.refusal);
                m_boxes[i]->setFocus(Qt::OtherFocusReason);
                m_boxes[i]->selectAll();
            }
            return false;
        }
        // A date typed anew must be a day that exists; a stored one is written back as it is.
        if (column == InvoiceColumns::Date && text != m_shown.value(i) && !ShortDate::day(text)) {
            if (report == Report::Yes) {
                Messages::error(QStringLiteral("Data fattura non valida: scriverla come "
                                               "giorno/mese/anno, per esempio 07/04/2026"));
                m_boxes[i]->setFocus(Qt::OtherFocusReason);
                m_boxes[i]->selectAll();
            }
            return false;
        }
        // Year and number are kept even when untouched: changing only the number from 12 to 13
        // still needs the year for the check below.
        if (column == InvoiceColumns::Year)
            year = parsed.value;
        if (column == InvoiceColumns::Number)
            number = parsed.value;
        if (text == m_shown.value(i))
            continue; // an untouched box is not written again
        changes.append({column, parsed.value});
    }
    if (changes.isEmpty())
        return true;

    // A number is given once in its year: refuse to make a second invoice with the same pair.
    bool failed = false;
    // The shown row goes along with the pair, because the check also runs when only a fee was
    // edited, and the invoice's own number must not count as taken then.
    const bool taken =
        Invoices::numberTaken(m_db, year.toLongLong(), number.toLongLong(), *m_row, &failed);
    if (failed)
        return false;
    if (taken) {
        if (report == Report::Yes) {
            Messages::error(QStringLiteral("Esiste già la fattura numero %1 dell'anno %2: "
                                           "numerofattura (\"Numero fattura\") non aggiornato")
                                .arg(number.toString(), year.toString()));
            m_boxes[0]->setFocus(Qt::OtherFocusReason);
            m_boxes[0]->selectAll();
        }
        return false;
    }

    if (!Invoices::update(m_db, *m_row, changes))
        return false;
    // The texts just stored become the new baseline; otherwise changed() would stay true and
    // closing the screen would write them again.
    for (int i = 0; i < m_boxes.size(); ++i)
        m_shown[i] = m_boxes[i]->text();
    return true;
}

void ScorriS::closeEvent(QCloseEvent *event)
{
    // Closing writes the shown invoice back like a move. A refused value is reported when the
    // user closes the screen; when the whole program ends it is dropped without a question.
    // Either way the screen closes and nothing is written half.
    if (changed())
        writeBack(m_leaving || event->spontaneous() ? Report::Yes : Report::No);
    Screen::closeEvent(event);
}
