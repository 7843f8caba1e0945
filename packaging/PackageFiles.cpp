// Makes the files of the package that come from the program itself:
//   package_files icons SOURCE.png FOLDER
//       the icon at the sizes of the desktop's icon theme, FOLDER/<n>x<n>/apps/zampalog.png;
//   package_files manual PROGRAM TEMPLATE OUTPUT
//       the manual page: TEMPLATE with the version, the usage line and the commands that
//       `PROGRAM --help` prints, so that the page lists every command the program has.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256};

int fail(const QString &message)
{
    std::fputs(qUtf8Printable(message + QLatin1Char('\n')), stderr);
    return 1;
}

// Larger than the source, the picture is enlarged smoothly and its edge then made sharp again:
// the shape keeps a clean outline, about one pixel of soft edge at every size.
QImage iconAt(const QImage &source, int size)
{
    const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    if (size <= source.width())
        return scaled;
    const double factor = double(size) / source.width();
    QImage sharp = scaled;
    for (int y = 0; y < sharp.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(sharp.scanLine(y));
        for (int x = 0; x < sharp.width(); ++x) {
            const double alpha = qAlpha(line[x]) / 255.0;
            const double edge = std::clamp((alpha - 0.5) * factor + 0.5, 0.0, 1.0);
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qRound(edge * 255));
        }
    }
    return sharp;
}

int makeIcons(const QString &sourcePath, const QString &folder)
{
    QImage source(sourcePath);
    if (source.isNull())
        return fail(QStringLiteral("cannot read %1").arg(sourcePath));
    source = source.convertToFormat(QImage::Format_ARGB32);
    for (const int size : IconSizes) {
        const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(sizeFolder))
            return fail(QStringLiteral("cannot create %1").arg(sizeFolder));
        const QString path = sizeFolder + QStringLiteral("/zampalog.png");
        if (!iconAt(source, size).save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}

QString output(const QString &program, const QString &option)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A build with AddressSanitizer would otherwise fail on Qt's memory left at exit.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(program, {option});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Text for the manual page: roff's escape character and minus signs written out, a leading
// control character defused.
QString roff(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            escaped += QStringLiteral("\\-");
        else
            escaped += c;
    }
    if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\'')))
        escaped.prepend(QStringLiteral("\\&"));
    return escaped;
}

// The commands of --help ("  --backup [CARTELLA]" then the description, indented further) as
// tagged paragraphs.
QString commandParagraphs(const QStringList &help)
{
    static const QRegularExpression head(QStringLiteral("^  (--\\S+)(?: (.*))?$"));
    static const QRegularExpression description(QStringLiteral("^      (.*)$"));
    QString paragraphs;
    bool inCommand = false;
    for (const QString &line : help) {
        if (const QRegularExpressionMatch match = head.match(line); match.hasMatch()) {
            paragraphs += QStringLiteral(".TP\n\\fB%1\\fR").arg(roff(match.captured(1)));
            if (!match.captured(2).isEmpty())
                paragraphs += QStringLiteral(" \\fI%1\\fR").arg(roff(match.captured(2)));
            paragraphs += QLatin1Char('\n');
            inCommand = true;
        } else if (const QRegularExpressionMatch match = description.match(line);
                   inCommand && match.hasMatch()) {
            paragraphs += roff(match.captured(1)) + QLatin1Char('\n');
        } else {
            inCommand = false;
        }
    }
    return paragraphs;
}

int makeManual(const QString &program, const QString &templatePath, const QString &outputPath)
{
    const QString version = output(program, QStringLiteral("--version")).trimmed();
    const QStringList help = output(program, QStringLiteral("--help")).split(QLatin1Char('\n'));
    static const QRegularExpression usage(QStringLiteral("^Uso: zampalog (.*)$"));
    const QRegularExpressionMatch usageLine = usage.match(help.constFirst());
    const QString commands = commandParagraphs(help);
    if (version.isEmpty() || !usageLine.hasMatch() || commands.isEmpty())
        return fail(
            QStringLiteral("%1 --version or --help did not answer as expected").arg(program));

    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(templatePath));
    QString page = QString::fromUtf8(templateFile.readAll());
    page.replace(QStringLiteral("@VERSION@"), roff(version));
    page.replace(QStringLiteral("@USAGE@"), roff(usageLine.captured(1)));
    page.replace(QStringLiteral("@COMMANDS@\n"), commands);

    // Letters beyond ASCII as glyph names, readable whatever the reader's encoding.
    QString ascii;
    for (const QChar c : std::as_const(page)) {
        if (c.unicode() > 0x7E)
            ascii += QStringLiteral("\\[u%1]").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            ascii += c;
    }

    QFile outputFile(outputPath);
    if (!outputFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        outputFile.write(ascii.toLatin1()) < 0)
        return fail(QStringLiteral("cannot write %1").arg(outputPath));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("icons"))
        return makeIcons(arguments[2], arguments[3]);
    if (arguments.size() == 5 && arguments[1] == QLatin1String("manual"))
        return makeManual(arguments[2], arguments[3], arguments[4]);
    return fail(QStringLiteral("usage: package_files icons SOURCE.png FOLDER | manual PROGRAM "
                               "TEMPLATE OUTPUT"));
}
