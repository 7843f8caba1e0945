/*
 * Turns a day's appointments into the rows of printed sheets and sends them to the printer. pages
 * first drops what is not to be listed, then cuts the rest into sheets, each with its own headings
 * and page number; print hands those sheets to Layout.
 */
#include "agenda/AppointmentListPrint.h"

#include <QLocale>

namespace AppointmentListPrint {

namespace {

constexpr double FirstLine = 7.0;
constexpr double LineHeight = 0.55;
constexpr double TextSize = 10;

// Repeated on each sheet. The horizontal positions of the column titles are the same as those of
// the appointment rows in pages, so a column must be moved in both places.
QList<Layout::Row> headings(const QDate &day, const QString &vet)
{
    using namespace Layout;
    return {
        text(1, 4.5, 14, Bold,
             QStringLiteral("Appuntamenti di ") +
                 QLocale(QLocale::Italian).toString(day, QStringLiteral("dddd d MMMM yyyy"))),
        text(1, 5.3, 12, Regular,
             vet.isEmpty() ? QStringLiteral("Tutti i veterinari")
                           : QStringLiteral("Veterinario: ") + vet),
        text(1, 6.3, TextSize, Bold, QStringLiteral("Ora")),
        text(2.3, 6.3, TextSize, Bold, QStringLiteral("Min.")),
        text(3.6, 6.3, TextSize, Bold, QStringLiteral("Veterinario")),
        text(7.2, 6.3, TextSize, Bold, QStringLiteral("Cliente")),
        text(11.6, 6.3, TextSize, Bold, QStringLiteral("Animale")),
        text(14.2, 6.3, TextSize, Bold, QStringLiteral("Motivo")),
        text(17.6, 6.3, TextSize, Bold, QStringLiteral("Stato")),
        line(1, 6.8, 20, 6.8),
    };
}

} // namespace

QList<QList<Layout::Row>> pages(const QDate &day, const QString &vet,
                                const QList<Appointment> &appointments)
{
    using namespace Layout;
    QList<Appointment> shown;
    for (const Appointment &appointment : appointments) {
        // Filtered before the sheets are counted, so that left out appointments take no line and
        // no page.
        if (Appointments::holdsTime(appointment.state) && (vet.isEmpty() || appointment.vet == vet))
            shown << appointment;
    }
    // Division rounded up, with at least one sheet: 36 appointments give 71 / 36 = 1, 37 give 72 /
    // 36 = 2, and none gives 0, raised to 1 so that the empty day still prints.
    const qsizetype count =
        std::max<qsizetype>(1, (shown.size() + LinesPerPage - 1) / LinesPerPage);
    QList<QList<Row>> sheets;
    for (qsizetype page = 0; page < count; ++page) {
        QList<Row> rows = headings(day, vet);
        // The lines start again from the top on each sheet. The 36th stands at 7.0 + 35 * 0.55 =
        // 26.25, above the page number at 28; more lines or a greater height must keep that room.
        double y = FirstLine;
        if (shown.isEmpty())
            rows << text(1, y, TextSize, Italic, QStringLiteral("Nessun appuntamento"));
        // The second sheet (page 1) takes the indexes from 36 to 71, or to the end of the list if
        // that comes first.
        for (qsizetype i = page * LinesPerPage;
             i < std::min<qsizetype>(shown.size(), (page + 1) * LinesPerPage); ++i) {
            const Appointment &appointment = shown.at(i);
            // Texts are cut to a number of characters so that a long one does not run into the
            // next column.
            rows << text(1, y, TextSize, Regular,
                         appointment.start.toString(QStringLiteral("HH:mm")))
                 << text(2.3, y, TextSize, Regular, QString::number(appointment.minutes))
                 << text(3.6, y, TextSize, Regular, appointment.vet.left(16))
                 << text(7.2, y, TextSize, Regular, appointment.clientName.left(20))
                 << text(11.6, y, TextSize, Regular, appointment.patientName.left(12))
                 << text(14.2, y, TextSize, Regular, appointment.reason.left(15))
                 << text(17.6, y, TextSize, Regular, appointment.state);
            y += LineHeight;
        }
        rows << text(17, 28, 9, Regular,
                     QStringLiteral("Pagina %1 di %2").arg(page + 1).arg(count));
        sheets << rows;
    }
    return sheets;
}

bool print(const QDate &day, const QString &vet, const QList<Appointment> &appointments)
{
    // The function given for the rows returns an empty text for whatever row it gets.
    return Layout::printPages(QStringLiteral("Appuntamenti"), pages(day, vet, appointments),
                              [](const Layout::Row &) { return QString(); });
}

} // namespace AppointmentListPrint
