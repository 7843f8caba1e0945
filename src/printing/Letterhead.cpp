/*
 * Finds the four letterhead lines that a page prints and tells whether they come from a sample.
 * forInvoice() and forReports() differ only in the file name; both go through choose(), which
 * tries the clinic's own file, then the studio's data, then the file as it stands. Every file read
 * passes through decode() and splitLines(), so isSample() compares lines brought to the same form,
 * whatever their encoding or line ends. The folder given to setFolder() stays in force for later
 * calls.
 */
#include "printing/Letterhead.h"

#include "core/DataFiles.h"
#include "core/tax/StudioData.h"
#include "ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initResources()
{
    // Registers the compiled-in files, so that the ":/" paths opened by isSample() are found even
    // when the resources are linked from a static library.
    Q_INIT_RESOURCE(resources);
}

namespace Letterhead {

namespace {

constexpr int LineCount = 4;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned bytes keep their
// Latin-1 meaning, as Windows itself does.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Works byte by byte, so no input can fail: 0x80 takes entry 0 of the table, U+20AC, while 0xE0
// lies outside it and stays U+00E0.
QString fromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(value >= 0x80 && value < 0xA0 ? QChar(Windows1252High[value - 0x80])
                                                  : QChar(value));
    }
    return text;
}

QString &folderOverride()
{
    static QString folder;
    return folder;
}

QString located(const QString &name)
{
    if (!folderOverride().isEmpty())
        return QDir(folderOverride()).filePath(name);
    return DataFiles::find(name);
}

// The first lines of the file, without a message when it cannot be read.
QStringList firstLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return splitLines(decode(file.readAll())).mid(0, LineCount);
}

std::optional<Lines> choose(const QString &path)
{
    // A file that exists but cannot be read, or is too short, gives isSample() fewer than four
    // lines and so counts as the clinic's own. read() below then reports it, instead of the
    // studio's data silently taking its place.
    const bool clinicFile = QFile::exists(path) && !isSample(firstLines(path));
    if (!clinicFile) {
        const QStringList studio = fromStudio(Studio::load());
        if (!studio.isEmpty())
            return Lines{studio, false};
    }
    std::optional<QStringList> lines = read(path);
    if (!lines)
        return std::nullopt;
    const bool sample = !clinicFile;
    return Lines{*lines, sample};
}

} // namespace

void setFolder(const QString &folder)
{
    folderOverride() = folder;
}

QString reportsFile()
{
    return located(QStringLiteral("PTV-referti.txt"));
}

QString invoiceFile()
{
    return located(QStringLiteral("PTV-fattura.txt"));
}

std::optional<Lines> forInvoice()
{
    return choose(invoiceFile());
}

std::optional<Lines> forReports()
{
    return choose(reportsFile());
}

QStringList fromStudio(const StudioData &studio)
{
    const QString surname = studio.surname.trimmed();
    if (surname.isEmpty())
        return {};
    const QString name = studio.name.trimmed();
    const QString who =
        name.isEmpty() ? surname : QStringLiteral("%1 %2 - Medico Veterinario").arg(name, surname);
    QString town =
        QStringLiteral("%1 %2").arg(studio.postCode.trimmed(), studio.town.trimmed()).trimmed();
    if (!studio.province.trimmed().isEmpty())
        town += QStringLiteral(" (%1)").arg(studio.province.trimmed().toUpper());
    QStringList last;
    if (!studio.vatNumber.trimmed().isEmpty())
        last << QStringLiteral("P.IVA ") + studio.vatNumber.trimmed();
    if (!studio.phone.trimmed().isEmpty())
        last << QStringLiteral("Tel. ") + studio.phone.trimmed();
    // There are four entries even when some are empty, so each keeps its row on the page. The town
    // is trimmed again because a province alone would leave " (MI)" with a leading space.
    return {who, studio.address.trimmed(), town.trimmed(), last.join(QStringLiteral(" - "))};
}

bool isSample(const QStringList &lines)
{
    // Too few lines can match no sample. From here on the match is exact: one changed character
    // makes the letterhead the clinic's own, while changes after the fourth line do not count.
    if (lines.size() < LineCount)
        return false;
    initResources();
    for (const char *name : {":/PTV-fattura.txt", ":/PTV-referti.txt"}) {
        if (firstLines(QString::fromLatin1(name)) == lines.mid(0, LineCount))
            return true;
    }
    return false;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString before hasError() is asked, because decode() returns a lazy
    // object that does its work on conversion.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList splitLines(const QString &text)
{
    // CR LF comes first in the pattern, or it would count as two line ends. "a\r\nb\n" splits into
    // "a", "b" and an empty piece, which is dropped below; an empty text gives no lines at all.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QStringList> read(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Messages::error(QStringLiteral("Impossibile leggere il file dell'intestazione \"%1\": %2")
                            .arg(shown, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QStringList lines = splitLines(decode(bytes));
    if (lines.size() < LineCount) {
        Messages::error(QStringLiteral("Il file dell'intestazione \"%1\" ha meno di quattro righe: "
                                       "la pagina non è stata stampata")
                            .arg(shown));
        return std::nullopt;
    }
    return lines.mid(0, LineCount);
}

} // namespace Letterhead
