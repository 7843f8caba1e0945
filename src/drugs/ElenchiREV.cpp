/*
 * Builds a list of packs per AIC for a period or a day, then shows it, prints it in pages or
 * writes it as a CSV file. The three actions go through show(), which checks the typed days with
 * period(), reads the lines from RevLists and leaves them in m_lines, with the days in m_shown.
 * print() and writeCsv() call it again on each click, so their output follows the boxes as they
 * stand and not an earlier list. Both call RevLists::markMade() only once the output has
 * succeeded.
 */
#include "drugs/ElenchiREV.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "core/ShortDate.h"
#include "core/stores/DrugStock.h"
#include "printing/Layout.h"
#include "printing/Printing.h"
#include "ui/Form.h"
#include "ui/Messages.h"
#include "ui/ResultList.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>

using Form::Kind;

namespace {

// Rows are 0.5 apart from 5.0 down, so a full page ends at 5.0 + 32 * 0.5 = 21.0, with the total
// at 21.2 if it is the last. A higher number pushes both further down the sheet.
constexpr qsizetype LinesPerPage = 32;

QString longDate(const QDate &day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// A typed day; none when it is no real day.
std::optional<QDate> dayOf(const QString &typed)
{
    const std::optional<QString> stored = ShortDate::parse(typed);
    return stored ? ShortDate::day(*stored) : std::nullopt;
}

} // namespace

ElenchiREV::ElenchiREV() : Screen(QStringLiteral("ElenchiREV"), QStringLiteral("Elenchi REV"))
{
    Form::Builder form(this);
    auto *choice = new QGroupBox(QStringLiteral("Elenco"));
    auto *choiceLayout = new QHBoxLayout(choice);
    m_weekly = new QRadioButton(QStringLiteral("Scarico settimanale"));
    m_weekly->setObjectName(QStringLiteral("Option1"));
    m_weekly->setChecked(true);
    m_alignment = new QRadioButton(QStringLiteral("Allineamento giacenze"));
    m_alignment->setObjectName(QStringLiteral("Option2"));
    choiceLayout->addWidget(m_weekly);
    choiceLayout->addWidget(m_alignment);
    choiceLayout->addStretch();
    form.add(choice);
    // Counting both ends, six days back makes a period of seven: on 10 March the boxes start with
    // 4 March and 10 March.
    const QDate today = Clock::today();
    form.section(QStringLiteral("Consegne ai proprietari"),
                 {
                     {"Dal", "Text1", Kind::Line, ShortDate::format(today.addDays(-6))},
                     {"Al", "Text2", Kind::Line, Form::Today},
                 },
                 2);
    form.section(QStringLiteral("Giacenze"), {
                                                 {"Alla data", "Text3", Kind::Line, Form::Today},
                                             });

    m_list = new ResultList(QStringLiteral("ListView1"));
    m_list->setColumns({
        {QStringLiteral("AIC"), 1200},
        {QStringLiteral("Medicinale"), 5200},
        {QStringLiteral("Confezioni"), 1200},
    });
    auto *listBox = new QGroupBox(QStringLiteral("Confezioni per AIC"));
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(m_list);
    form.add(listBox);

    connect(form.button(QStringLiteral("Command1"), QStringLiteral("Mostra"), Form::Role::Search),
            &QPushButton::clicked, this, &ElenchiREV::show);
    connect(form.button(QStringLiteral("Command2"), QStringLiteral("Stampa")),
            &QPushButton::clicked, this, &ElenchiREV::print);
    connect(form.button(QStringLiteral("Command4"), QStringLiteral("File CSV")),
            &QPushButton::clicked, this, &ElenchiREV::writeCsv);
    connect(form.button(QStringLiteral("Command3"), QStringLiteral("Esci")), &QPushButton::clicked,
            this, &QWidget::close);

    m_from = control<QLineEdit>(QStringLiteral("Text1"));
    m_to = control<QLineEdit>(QStringLiteral("Text2"));
    m_day = control<QLineEdit>(QStringLiteral("Text3"));
    // The two buttons share a parent and so exclude each other, which lets this one signal serve
    // both directions. The list is cleared because it belongs to the kind just left.
    connect(m_weekly, &QRadioButton::toggled, this, [this](bool weekly) {
        m_from->setEnabled(weekly);
        m_to->setEnabled(weekly);
        m_day->setEnabled(!weekly);
        m_list->clear();
        m_shown.reset();
    });
    // m_weekly was checked before the slot was connected, so the slot has not run yet and the box
    // of the other list is turned off by hand.
    m_day->setEnabled(false);
    // The three column widths plus 900, to be changed together with setColumns().
    resize(ResultList::twipsToPixels(1200 + 5200 + 1200 + 900, this), 520);
}

// Reads just the boxes of the chosen list, so a bad day in a disabled box does not matter. The
// first wrong box gets the message and the focus, and the boxes after it are not looked at.
std::optional<ElenchiREV::Period> ElenchiREV::period()
{
    const auto dayIn = [](QLineEdit *box, const QString &label) -> std::optional<QDate> {
        const std::optional<QDate> day = dayOf(box->text());
        if (!day) {
            Messages::error(ShortDate::invalidText(label));
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        return day;
    };
    if (m_alignment->isChecked()) {
        const std::optional<QDate> day = dayIn(m_day, QStringLiteral("Alla data"));
        if (!day)
            return std::nullopt;
        // One day fills both ends, so markMade() can be given a Period of either kind.
        return Period{RevLists::Kind::StockAlignment, *day, *day};
    }
    const std::optional<QDate> from = dayIn(m_from, QStringLiteral("Dal"));
    if (!from)
        return std::nullopt;
    const std::optional<QDate> to = dayIn(m_to, QStringLiteral("Al"));
    if (!to)
        return std::nullopt;
    if (*to < *from) {
        Messages::error(QStringLiteral("Il giorno \"Al\" viene prima del giorno \"Dal\""));
        m_to->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return Period{RevLists::Kind::WeeklyUnload, *from, *to};
}

QString ElenchiREV::heading(const Period &period) const
{
    if (period.kind == RevLists::Kind::StockAlignment)
        return QStringLiteral("Allineamento giacenze al %1").arg(longDate(period.from));
    return QStringLiteral("Scarico settimanale dal %1 al %2")
        .arg(longDate(period.from), longDate(period.to));
}

// Hides QWidget::show(), which is not virtual: a call through a QWidget pointer still opens the
// window, while inside this class show() runs the query. True means that m_shown is set and
// m_lines has at least one line, which print() and writeCsv() rely on.
bool ElenchiREV::show()
{
    // Emptied before the days are checked, so a refused day or a failed read leaves no older list
    // on view.
    m_list->clear();
    m_shown.reset();
    const std::optional<Period> asked = period();
    if (!asked)
        return false;
    bool failed = false;
    m_lines = asked->kind == RevLists::Kind::WeeklyUnload
                  ? RevLists::weeklyUnload(m_db, asked->from, asked->to, &failed)
                  : RevLists::stockAlignment(m_db, asked->from, &failed);
    if (failed)
        return false;
    std::vector<QStringList> rows;
    for (const RevLine &line : m_lines)
        rows.push_back({line.aic, line.name, QString::number(line.packs)});
    // The list shows its rows from the last: the first line is the store's first.
    std::reverse(rows.begin(), rows.end());
    m_list->showRows(std::move(rows));
    m_shown = asked;
    if (m_lines.empty()) {
        Messages::notice(asked->kind == RevLists::Kind::WeeklyUnload
                             ? QStringLiteral("Nessuna confezione consegnata nel periodo")
                             : QStringLiteral("Nessuna confezione in giacenza"));
        return false;
    }
    return true;
}

void ElenchiREV::print()
{
    if (!show())
        return;
    using namespace Layout;
    const Period shown = *m_shown;
    const auto count = static_cast<qsizetype>(m_lines.size());
    // Rounds up: 32 lines give 63 / 32 = 1 page and 33 give 64 / 32 = 2. show() has returned true,
    // so there is at least one page.
    const qsizetype pageCount = (count + LinesPerPage - 1) / LinesPerPage;
    qint64 total = 0;
    for (const RevLine &line : m_lines)
        total += line.packs;
    Printing::FileBatch files;
    for (qsizetype page = 0; page < pageCount; ++page) {
        QList<Row> rows = {
            text(1, 3.6, 12, Bold,
                 QStringLiteral("%1 - pagina %2 di %3")
                     .arg(heading(shown))
                     .arg(page + 1)
                     .arg(pageCount)),
            text(1, 4.4, 10, Bold, QStringLiteral("AIC")),
            text(3.6, 4.4, 10, Bold, QStringLiteral("Medicinale")),
            text(16.5, 4.4, 10, Bold, QStringLiteral("Confezioni")),
            line(1, 4.85, 19.5, 4.85),
        };
        double y = 5.0;
        const qsizetype end = std::min(count, (page + 1) * LinesPerPage);
        for (qsizetype i = page * LinesPerPage; i < end; ++i) {
            // Within the loop this name hides Layout::line(), which is used again after it. Only
            // the paper cuts names to 58 characters; the CSV is made from m_lines as they are.
            const RevLine &line = m_lines[static_cast<std::size_t>(i)];
            rows << text(1, y, 10, Regular, line.aic)
                 << text(3.6, y, 10, Regular, line.name.left(58))
                 << text(16.5, y, 10, Regular, QString::number(line.packs));
            y += 0.5;
        }
        if (page + 1 == pageCount)
            rows << line(1, y, 19.5, y)
                 << text(3.6, y + 0.2, 10, Bold, QStringLiteral("Totale confezioni"))
                 << text(16.5, y + 0.2, 10, Bold, QString::number(total));
        // A page that fails ends the run, so the list is not marked as made with pages missing.
        if (!printDocument(QStringLiteral("ElenchiREV"), rows,
                           [](const Row &) { return QString(); }))
            return;
    }
    if (RevLists::markMade(m_db, shown.kind, shown.from, shown.to, DrugStock::currentUser(m_db)))
        files.offer([] {});
}

void ElenchiREV::writeCsv()
{
    if (!show())
        return;
    const Period shown = *m_shown;
    const QString folder = Printing::pdfFolder();
    Files::makePrivateFolder(folder);
    const QString name = shown.kind == RevLists::Kind::WeeklyUnload
                             ? QStringLiteral("scarico_settimanale_%1_%2.csv")
                                   .arg(shown.from.toString(QStringLiteral("yyyyMMdd")),
                                        shown.to.toString(QStringLiteral("yyyyMMdd")))
                             : QStringLiteral("allineamento_giacenze_%1.csv")
                                   .arg(shown.from.toString(QStringLiteral("yyyyMMdd")));
    const QString path = QDir(folder).filePath(name);
    const QByteArray csv = RevLists::csv(m_lines);
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure leaves an
    // older CSV of the same name untouched. The permissions are narrowed to the owner before any
    // data goes in.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(csv) != csv.size() || !file.commit()) {
        Messages::error(QStringLiteral("Il file CSV non è stato scritto: %1\n%2")
                            .arg(path, file.errorString()));
        return;
    }
    if (!RevLists::markMade(m_db, shown.kind, shown.from, shown.to, DrugStock::currentUser(m_db)))
        return;
    Messages::notice(QStringLiteral("File CSV salvato:\n%1").arg(QDir::toNativeSeparators(path)));
}
